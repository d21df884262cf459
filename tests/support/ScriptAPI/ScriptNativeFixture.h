// A world for native tests: the actor fixture's world, the slot table to call natives through,
// the reports of the last call, and test elements of any kind in the script actor table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScriptAPI/ScriptActorTable.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/ReportCollector.h"
#include "support/ScriptAPI/NativeSlotCaller.h"
#include "support/TestElement.h"

class ScriptNativeFixture : public actortest::ActorFixture {
protected:
    void TearDown() override
    {
        engine->npcList.clear();
        engine->mobileList.clear();
        ScriptActorTable::Clear();
        ActorFixture::TearDown();
        others.clear();
    }
    // A test element of the kind, registered in the script actor table.
    TestElement& Other(uint32_t kind)
    {
        others.push_back(std::make_unique<TestElement>());
        others.back()->kind = kind;
        RegisterScriptActor(others.back().get());
        return *others.back();
    }
    // Calls the slot with the reports of this call only.
    int32_t Call(int slot, std::initializer_list<int64_t> arguments = {})
    {
        reports.Clear();
        return call(slot, arguments);
    }
    // The last report of the last call, "" when it made none.
    std::string Said() const
    {
        const auto all = reports.Reports();
        return all.empty() ? "" : all.back().text;
    }
    static int64_t H(const MWElement* element) { return element->GetHandle(); }

    NativeSlotCaller call;
    ReportCollector reports;
    std::vector<std::unique_ptr<TestElement>> others;
};
