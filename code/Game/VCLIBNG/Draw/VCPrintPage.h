// What the draw manager's print operation keeps for the screen: the last messages printed and
// the line being typed, which the typed command line prints as it changes. The draw manager
// cannot draw text (the fonts sit above it): the game shows the page on the blanked screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// Which row of the page a print goes to: a message joins the list under the older ones (the
// oldest goes when the list is full); the line replaces the typed line.
enum class VCPrintRow : std::uint8_t {
    Message,
    Line
};

class VCPrintPage {
public:
    static constexpr std::size_t kMessageRows = 12;
    // Longer texts are cut: the page never holds more than the screen can show.
    static constexpr std::size_t kMaxTextLength = 160;

    void Print(std::string_view text, VCPrintRow row);
    // Oldest first.
    const std::deque<std::string>& GetMessages() const { return m_messages; }
    const std::string& GetLine() const { return m_line; }

private:
    std::deque<std::string> m_messages;
    std::string m_line;
};
