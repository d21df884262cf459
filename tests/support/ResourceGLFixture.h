// A GL test with a 640 x 480 draw manager and a resource manager made anew for each test,
// resource files found in the working folder.
#pragma once

#include <memory>

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/GLTestFixture.h"

class ResourceGLFixture : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        ClearSearchPaths();
        AddSearchPath("");
    }

    void SetUp() override
    {
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(640, 480, 0);
        resources = std::make_unique<VCResourceManager>();
    }

    void TearDown() override
    {
        resources.reset();
        draw.reset();
    }

    std::unique_ptr<VCDrawManager> draw;
    std::unique_ptr<VCResourceManager> resources;
};
