// A waypoint's command stream as a branch table: entries by walking direction, each naming a
// list of weighted choices, each choice naming a command stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace branchtable {

// A waypoint's branch table as the way reader keeps it: the branches (condition byte and
// choice list), then the lists (weight and command stream), then the streams. Offsets count
// from the first byte.
struct Choice {
    uint8_t weight;
    std::vector<uint8_t> commands;
};
struct Branch {
    uint8_t condition;
    std::vector<Choice> choices;
};
inline std::vector<uint8_t> BranchTable(const std::vector<Branch>& branches)
{
    std::vector<uint8_t> bytes;
    const auto word = [&bytes](size_t value) {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    };
    word(branches.size());
    size_t list = 2 + 3 * branches.size();
    size_t stream = list;
    for (const Branch& branch : branches) stream += 2 + 3 * branch.choices.size();
    for (const Branch& branch : branches) {
        bytes.push_back(branch.condition);
        word(list);
        list += 2 + 3 * branch.choices.size();
    }
    for (const Branch& branch : branches) {
        word(branch.choices.size());
        for (const Choice& choice : branch.choices) {
            bytes.push_back(choice.weight);
            word(stream);
            stream += 2 + choice.commands.size();
        }
    }
    for (const Branch& branch : branches)
        for (const Choice& choice : branch.choices) {
            word(choice.commands.size());
            bytes.insert(bytes.end(), choice.commands.begin(), choice.commands.end());
        }
    return bytes;
}

} // namespace branchtable
