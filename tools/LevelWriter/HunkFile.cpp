/*
 * Appends hunks to one growing buffer, each method returning the file so that calls can be chained
 * in file order.
 */
#include "LevelWriter/HunkFile.h"

HunkFile& HunkFile::Hunk(std::string_view tag, const LevelBytes& payload)
{
    return HunkDeclaring(tag, static_cast<uint32_t>(payload.Size()), payload);
}

// Characters past the fourth are dropped, and the declared length is not compared with the
// payload.
HunkFile& HunkFile::HunkDeclaring(std::string_view tag, uint32_t declaredLength,
                                  const LevelBytes& payload)
{
    // Tags are exactly four characters; shorter ones are padded with blanks ("AI  ").
    for (size_t i = 0; i < 4; ++i) bytes.U8(i < tag.size() ? static_cast<uint8_t>(tag[i]) : ' ');
    bytes.U32(declaredLength);
    bytes.Append(payload);
    return *this;
}

HunkFile& HunkFile::Raw(const std::vector<uint8_t>& raw)
{
    bytes.Append(raw);
    return *this;
}
