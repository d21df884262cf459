// Each native slot's arguments in cell order and its result, written as compiled scripts
// expect them, independently of the game's declarations: i int, b bool, f float, e element,
// l location, s sound source; after '>' the result (v void).
#pragma once

namespace scriptapitest {

inline constexpr int kSlotCount = 200;

inline constexpr const char* kSignatures[kSlotCount] = {
    "i>v", "l>b", "lf>b", "l>b", "f>b", "b>b", "i>v", ">v",  // 0
    "ee>b", ">b", ">b", ">i", ">i", "b>v", "eib>v", ">i",  // 8
    "i>e", "i>l", "e>b", "e>b", "e>b", "e>b", "e>b", "e>b",  // 16
    "e>b", "e>b", "i>b", "e>i", "ei>v", ">e", ">e", ">e",  // 24
    ">e", ">e", ">e", "e>l", "el>b", "el>b", "ei>b", "l>e",  // 32
    "e>b", "e>i", "e>b", "e>b", "eib>b", "ei>b", "eii>b", "ei>i",  // 40
    "ei>b", "e>i", "ei>b", "e>i", "ei>b", "e>i", "eii>b", "ei>b",  // 48
    "eeb>v", "elb>v", "ei>v", "eli>v", "eb>v", "e>v", "ei>v", "li>v",  // 56
    "eb>v", "e>e", "e>e", "e>b", "eb>b", "i>b", "i>b", "e>b",  // 64
    ">b", ">b", ">i", ">b", ">b", ">i", "l>b", "l>b",  // 72
    "f>b", "b>b", ">b", ">b", "eib>b", "eb>b", "e>b", ">b",  // 80
    "i>b", "eli>b", "eli>b", "el>b", "ee>b", "ee>b", "ee>b", "ei>b",  // 88
    "ei>b", "ei>b", "e>b", "e>b", ">b", ">b", "i>b", "eeif>b",  // 96
    "i>b", "ei>b", "eii>b", "ii>v", "ii>v", "i>i", ">b", ">b",  // 104
    "i>s", "s>b", "s>b", "s>b", "e>b", "e>b", "el>b", "el>b",  // 112
    "lb>v", "lb>v", "lb>v", ">e", "e>i", "ei>b", "e>b", "ll>i",  // 120
    "e>i", "e>b", "ei>v", "eii>b", "ei>b", "ee>b", "e>i", "ei>v",  // 128
    "e>v", "e>i", "eeb>v", "eib>v", "ieb>v", "iib>v", "e>i", "ei>e",  // 136
    "e>e", "ei>v", ">i", "i>e", ">e", "l>b", "l>b", "eei>b",  // 144
    "eli>b", "li>b", "eei>b", "e>b", "elli>b", "e>b", "eb>b", ">b",  // 152
    "e>b", "ee>b", "eb>b", "eei>v", "eei>v", "ei>v", "ib>v", "i>v",  // 160
    "i>v", "lb>v", "i>v", ">v", "ee>v", "i>v", "eb>b", "ei>b",  // 168
    "el>b", "i>i", "i>b", "eii>b", "i>v", "i>v", "i>v", "e>v",  // 176
    "ee>v", "ebl>v", "eii>b", "i>b", "ii>v", "eeifei>b", "bl>v", ">b",  // 184
    "b>v", "ei>v", "l>i", "eii>b", "e>v", ">v", "l>v", "eb>v",  // 192
};

} // namespace scriptapitest
