// Writes every data file of the sample mission under a folder (its data/ tree), the same bytes
// on every run: campaign, key sets, weapon and character catalogues, resource files, the
// messages' font, the level with its background, effect sprites and script, the sprites of
// the posse member and the townsman, and the sounds and music tracks. The command
// mw_sample_data and the tests use it.
#pragma once

#include <string>
#include <vector>

class SampleData {
public:
    // Paths of the files written, relative to the folder, in writing order.
    static std::vector<std::string> Files();
    // Writes them all under `root` (made when missing). False, with the file that failed in
    // `error`, when one cannot be written.
    static bool Write(const std::string& root, std::string& error);
};
