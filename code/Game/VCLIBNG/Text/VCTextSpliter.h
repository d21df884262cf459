// Splits a text into words and the single separator that ended each word. Owned by
// whoever lays out text (the font renderer's boxed text, the menus' text widgets).
#pragma once

#include <string>
#include <string_view>
#include <vector>

template <typename CharT>
class VCTextSpliter {
public:
    using String = std::basic_string<CharT>;
    using View = std::basic_string_view<CharT>;

    virtual ~VCTextSpliter() = default;

    // Separators at the start of the text or right after another separator are dropped,
    // so separator i always belongs to word i.
    void Split(View text, View separators)
    {
        m_words.clear();
        m_separators.clear();
        String word;
        for (CharT c : text) {
            if (separators.find(c) == View::npos) {
                word.push_back(c);
                continue;
            }
            if (!word.empty()) {
                m_words.push_back(std::move(word));
                m_separators.push_back(String(1, c));
                word.clear();
            }
        }
        if (!word.empty()) m_words.push_back(std::move(word));
    }

    std::vector<String>& Words() { return m_words; }
    const std::vector<String>& Words() const { return m_words; }
    std::vector<String>& Separators() { return m_separators; }
    const std::vector<String>& Separators() const { return m_separators; }

private:
    std::vector<String> m_words;
    std::vector<String> m_separators;
};
