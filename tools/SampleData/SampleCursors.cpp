#include "SampleData/SampleCursors.h"

#include <algorithm>

namespace {

constexpr uint16_t kBlack = Rgb565(0, 0, 0);
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kRed = Rgb565(210, 40, 30);
constexpr uint16_t kAmber = Rgb565(240, 190, 60);
constexpr uint16_t kGreen = Rgb565(70, 190, 80);

enum class Look {
    Arrow,     // the arrow with a mark by its tail in the look's colour
    Forbidden, // a ring crossed by a bar
    Door,      // a door frame, barred when locked
    Ring       // a ring with a dot
};

struct WorldCursor {
    uint32_t id;
    Look look;
    uint16_t colour;
    bool barred;
};

// Over a member 111, no walk 112, a body or object 116, the parson's picks 140 and 141, a
// vehicle 144, doors 154 to 157 (plain, civilians, villains, empty), locked doors 171 to 174, a
// knife 179, walk and no walk on the layer below 181 and 182, lead 187, restricted 205 and 206,
// revive 252, saddle 253, barrel 254, use 256.
const std::vector<WorldCursor>& Table()
{
    static const std::vector<WorldCursor> table = {
        {111, Look::Arrow, kAmber, false},     {112, Look::Forbidden, kRed, false},
        {116, Look::Arrow, kGreen, false},     {140, Look::Ring, kGreen, false},
        {141, Look::Forbidden, kAmber, false}, {144, Look::Ring, kAmber, false},
        {154, Look::Door, kWhite, false},      {155, Look::Door, kGreen, false},
        {156, Look::Door, kRed, false},        {157, Look::Door, kAmber, false},
        {171, Look::Door, kWhite, true},       {172, Look::Door, kGreen, true},
        {173, Look::Door, kRed, true},         {174, Look::Door, kAmber, true},
        {179, Look::Ring, kRed, false},        {181, Look::Arrow, kWhite, false},
        {182, Look::Forbidden, kWhite, false}, {187, Look::Arrow, kRed, false},
        {205, Look::Forbidden, kAmber, false}, {206, Look::Forbidden, kGreen, false},
        {252, Look::Ring, kWhite, false},      {253, Look::Ring, kAmber, true},
        {254, Look::Ring, kRed, true},         {256, Look::Arrow, kBlack, false},
    };
    return table;
}

const WorldCursor* Find(uint32_t id)
{
    for (const WorldCursor& cursor : Table())
        if (cursor.id == id) return &cursor;
    return nullptr;
}

void DrawLook(const WorldCursor& cursor, SampleCanvas& c)
{
    switch (cursor.look) {
    case Look::Arrow:
        SampleCursors::Arrow(c);
        c.FillEllipse(16, 18, 10, 10, kBlack);
        c.FillEllipse(18, 20, 6, 6, cursor.colour);
        break;
    case Look::Forbidden:
        c.FillEllipse(4, 4, 24, 24, kBlack);
        c.FillEllipse(7, 7, 18, 18, cursor.colour);
        c.FillEllipse(10, 10, 12, 12, kBlack);
        c.Band(9, 9, 23, 23, 2.0f, cursor.colour);
        break;
    case Look::Door:
        c.FillRect(8, 3, 16, 26, kBlack);
        c.FillRect(10, 5, 12, 22, cursor.colour);
        if (cursor.barred) c.FillRect(6, 14, 20, 4, kBlack);
        break;
    case Look::Ring:
        c.FillEllipse(5, 5, 22, 22, kBlack);
        c.FillEllipse(8, 8, 16, 16, cursor.colour);
        c.FillEllipse(13, 13, 6, 6, cursor.barred ? kWhite : kBlack);
        break;
    }
}

} // namespace

const std::vector<uint32_t>& SampleCursors::WorldIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> all;
        for (const WorldCursor& cursor : Table()) all.push_back(cursor.id);
        return all;
    }();
    return ids;
}

bool SampleCursors::Draw(uint32_t id, SampleCanvas& c)
{
    const WorldCursor* cursor = Find(id);
    if (cursor == nullptr) return false;
    DrawLook(*cursor, c);
    return true;
}

bool SampleCursors::PointsTopLeft(uint32_t id)
{
    const WorldCursor* cursor = Find(id);
    return cursor != nullptr && cursor->look == Look::Arrow;
}

void SampleCursors::Arrow(SampleCanvas& c)
{
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 14; ++x)
            c.Plot(x, y, x == 0 || x == y / 2 + 1 ? kBlack : kWhite);
    c.Band(6, 16, 11, 26, 1.5f, kWhite);
    c.FillRect(0, 21, 12, 1, kBlack);
}
