#include "UI/MWLoadingScreen.h"

uint16_t MWLoadingScreen::gTotal = 0;
float MWLoadingScreen::gProgress = 0.0f;
uint16_t MWLoadingScreen::gStep = 0;
bool MWLoadingScreen::gOpen = false;
uint32_t MWLoadingScreen::gRefreshCount = 0;

void MWLoadingScreen::Open(uint16_t newTotal)
{
    gTotal = newTotal;
    gProgress = 0.0f;
    gStep = 0;
    gOpen = true;
    gRefreshCount = 0;
}

void MWLoadingScreen::Refresh() { ++gRefreshCount; }

void MWLoadingScreen::Finish() { gOpen = false; }
