// The line reader of the campaign file: one CR LF line at a time from a file opened for reading.
#pragma once

#include <string>

class VCFile;

// The next line without its line end: the LF and the character before it are dropped; a last
// line without LF is taken whole. False at the end of the file, when no byte was left.
bool ReadCampaignLine(VCFile& file, std::string& line);
