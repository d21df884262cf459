// How the sound tells a speaking actor that its speech ended (or never started). The actors lie
// above the sound: the elements define this, and the sound names the actor class only.
#pragma once

#include <cstdint>

class MWElementActor;

void TellSpeechEnded(MWElementActor* speaker, int32_t phrase);
