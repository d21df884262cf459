// For the picture file tests that read several pictures in a row: the same bytes as a loose
// file and as an archive entry with other entries around it, built with the archive builder's
// writer.
#pragma once

#include "ArchiveBuilder/ArchiveWriter.h"
#include "support/PictureTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` to `looseName`, and into the archive `archiveName` as `entryName` between an
// entry of `before` and one of `after`; then mounts the archive. Answers MountArchive's code.
inline int32_t PutLooseAndInArchive(const std::string& looseName, const std::string& archiveName,
                                    const std::string& entryName, const std::vector<uint8_t>& bytes,
                                    const std::vector<uint8_t>& before,
                                    const std::vector<uint8_t>& after)
{
    PutFile(looseName, bytes);
    ArchiveWriter archive;
    archive.Add("before.bin", before);
    archive.Add(entryName, bytes);
    archive.Add("after.bin", after);
    PutFile(archiveName, archive.Build());
    return MountArchive(archiveName);
}
