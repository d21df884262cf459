/*
 * Flattens the dialogue lists into one payload in which each list follows its own 32-bit count,
 * with no offsets or separators between them.
 */
#include "LevelWriter/DialogueHunkWriter.h"

namespace {

void PutIds(LevelBytes& out, const std::vector<uint32_t>& ids)
{
    out.U32(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) out.U32(id);
}

} // namespace

LevelBytes DialogueHunkWriter::Build() const
{
    LevelBytes out;
    out.U32(version).U32(textResource).U32(voiceResource);
    // The override changes this number alone: two dialogues with an override of 5 give a count of
    // 5 and still two dialogues.
    out.U32(dialogueCountOverride.value_or(static_cast<uint32_t>(dialogues.size())));
    for (const std::vector<Line>& lines : dialogues) {
        out.U32(static_cast<uint32_t>(lines.size()));
        for (const Line& line : lines) out.U32(line.speaker).U32(line.textId).U32(line.voiceId);
    }
    out.U32(scriptTextResource);
    PutIds(out, scriptTextIds);
    out.U32(menuTextResource);
    PutIds(out, menuTextIds);
    out.U32(inGameTextResource);
    PutIds(out, inGameFirstIds);
    PutIds(out, inGameFurtherIds);
    return out;
}
