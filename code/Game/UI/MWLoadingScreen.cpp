#include "UI/MWLoadingScreen.h"

uint16_t MWLoadingScreen::total = 0;
float MWLoadingScreen::progress = 0.0f;
uint16_t MWLoadingScreen::step = 0;
bool MWLoadingScreen::open = false;
uint32_t MWLoadingScreen::refreshCount = 0;

void MWLoadingScreen::Open(uint16_t newTotal)
{
    total = newTotal;
    progress = 0.0f;
    step = 0;
    open = true;
    refreshCount = 0;
}

void MWLoadingScreen::Refresh() { ++refreshCount; }

void MWLoadingScreen::Finish() { open = false; }
