#include "Elements/MWFirearm.h"

#include <cmath>

#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

namespace {

constexpr const char* kFirearmSource = "..\\code\\Game\\Elements\\MWFirearm";
constexpr uint32_t kUnusedBytes = 16;
// Damage tables grow band by band by this share of a percent.
constexpr float kBandStep = 0.01f;

// A float or double truncated towards zero to 16 bits; values the 32-bit conversion cannot hold
// saturate, so a hostile table never reaches undefined behaviour.
template <typename Real>
uint16_t TruncateTo16(Real value)
{
    if (std::isnan(value)) return 0;
    if (value >= Real(2147483647.0)) return static_cast<uint16_t>(INT32_MAX);
    if (value <= Real(-2147483648.0)) return 0;
    return static_cast<uint16_t>(static_cast<int32_t>(value));
}

// (rand() & 255) / 255: one draw of the generator scaled to 0 ... 1.
double DrawShare() { return double(ShellRand() & 255) / 255.0; }

template <typename T>
bool ReadField(VCFile& file, T& value)
{
    if (file.Serialize(&value, sizeof value) == VCFileNoError) return true;
    ReportMessage(0, kFirearmSource, __LINE__, "Serialize failed reason is %s",
                  file.GetErrorText().c_str());
    return false;
}

} // namespace

bool MWFirearm::LoadProfile(VCFile& file)
{
    if (!ReadField(file, id)) return false;
    uint8_t unused[kUnusedBytes];
    if (file.Serialize(unused, kUnusedBytes) != VCFileNoError) return false;
    uint16_t fileRange = 0;
    if (!ReadField(file, fileRange) || !ReadField(file, lethalPercent) ||
        !ReadField(file, roundsPerLoad) || !ReadField(file, pelletsPerShot) ||
        !ReadField(file, spreadFactor) || !ReadField(file, loadThreshold) ||
        !ReadField(file, shotLoad) || !ReadField(file, loadRecovery))
        return false;
    range = fileRange;
    shotLoad = static_cast<uint16_t>(shotLoad * 5);
    loadThreshold = static_cast<uint16_t>(loadThreshold * 5);
    for (uint32_t i = 0; i < kDamagePoints; ++i) {
        uint8_t triple[3];
        if (!ReadField(file, triple)) return false;
        minDamage[i] = triple[0];
        maxDamage[i] = triple[1];
        meanDamage[i] = triple[2];
    }
    return true;
}

uint16_t MWFirearm::RollDamage(int32_t rangeArgument, int32_t distance)
{
    if (dealsBlows != 0) return kBlowDamage;
    const MWEngine* engine = MWEngine::Instance();
    int64_t reach = distance;
    if (engine != nullptr && engine->maskFlag != 0) reach *= 2;
    uint16_t percent = 0;
    if (rangeArgument <= 0) {
        // No range to divide by: only a hit at the muzzle rolls, at the near end of the tables.
        if (reach != 0) return 0;
    } else {
        if (reach > rangeArgument) return 0;
        // The lethal test compares as unsigned 32-bit values, wrapping as the product does.
        const uint32_t near = uint32_t(reach) * 100u;
        const uint32_t lethal = uint32_t(rangeArgument) * uint32_t(int32_t(lethalPercent));
        if (near < lethal) return kLethalDamage;
        percent = static_cast<uint16_t>(reach * 100 / rangeArgument);
    }

    const uint32_t band = percent < 25 ? 0 : percent < 50 ? 1 : percent < 75 ? 2 : 3;
    const float share = float(int32_t(percent) - int32_t(25 * band)) * kBandStep;
    const auto at = [&](const std::array<uint16_t, kDamagePoints>& table) {
        const float step = float(int32_t(table[band + 1]) - int32_t(table[band]));
        return TruncateTo16(float(table[band]) + share * step);
    };
    const uint16_t hi = at(maxDamage);
    const uint16_t mean = at(meanDamage);
    const uint16_t lo = at(minDamage);

    const uint16_t x = TruncateTo16(lo + DrawShare() * (int32_t(hi) - int32_t(lo)));
    uint16_t damage;
    if (x > mean)
        damage = TruncateTo16(lo + DrawShare() * (int32_t(mean) - int32_t(lo)));
    else
        damage = TruncateTo16(mean + DrawShare() * (int32_t(hi) - int32_t(mean)));
    return damage == 0 ? 1 : damage;
}
