// A generated level of rectangles loaded into a grid and a path finder, as the level load does
// with the MOVE hunk: the path benchmarks search and request routes on it.
#pragma once

#include "AI/MWPathFinder.h"
#include "LevelWriter/RectangleLevel.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"

#include <cstdio>
#include <string>
#include <unistd.h>

struct PathBenchWorld {
    MWFastFindGrid grid;
    MWPathFinder finder;
    RectangleLevel level;

    bool Load(const RectangleLevel& generated)
    {
        level = generated;
        MWSector::ResetIdCounter();
        finder.SetGrid(&grid);
        if (!grid.SetSize(level.width / 64, level.height / 64)) return false;
        // The hunk goes through a file because the readers read from one.
        const std::string name = "pathbench_" + std::to_string(::getpid()) + "_level.bin";
        if (!level.MoveHunk().WriteFile(name)) return false;
        VCFile file;
        AddSearchPath("");
        bool ok = file.Open(name, VCFile::ModeRead) == VCFileNoError;
        ok = ok && grid.LoadMotionHunk(file, &finder) != MWFastFindGrid::kHunkFailed;
        ok = ok && finder.LoadGraph(file) != MWPathFinder::kGraphRefused;
        file.Close();
        std::remove(name.c_str());
        return ok && grid.CompactTables();
    }
};
