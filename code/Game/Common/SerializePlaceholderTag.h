// The saved part of a neighbour whose own save record is not built yet: four bytes that name it,
// written, or read and compared, so that the order of a save's sections is kept and checked.
// Used only by those neighbours' placeholder Serialize operations.
#pragma once

class VCFile;

// False on a transfer failure or, when reading, on other bytes than the tag (reported as
// "Read error: File has shifted.").
bool SerializePlaceholderTag(VCFile& file, const char (&tag)[5]);
