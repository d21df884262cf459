// The players behind the campaign's cinematics and slide shows. They draw, sound and read input,
// so they live in the sound folder above the campaign, which defines these two for it.
#pragma once

#include <cstdint>
#include <string>

// False (reported) when the movie's file cannot be found; true once played or skipped.
bool PlayCampaignCinematic(const std::string& name);
// False at once for an empty name; otherwise true, also when the file does not open.
bool PlayCampaignSlideShow(const std::string& name, uint16_t delay);
