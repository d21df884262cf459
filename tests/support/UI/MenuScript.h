// A scripted player of the menu pages for in-process tests. Each step is meant for one page and
// acts at a pass of it (0 its first): keys (Down to a button, Enter to press and release it),
// a change of the test's own, or the window closed (the shell's quit flag). A page that opens
// with no step for it sees the window closed, so no test can hang in a menu.
#pragma once

#include "UI/MWMenu.h"
#include "UI/MWMenuPage.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "support/SdlEvents.h"

#include "Platform/Shell.h"

#include <SDL.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class MenuScript {
public:
    struct Step {
        std::string page;
        uint32_t pass = 0;
        // Down presses from no highlight (one reaches the first enabled button), then Enter.
        int downs = 0;
        bool closeWindow = false;
        // Run before the keys.
        std::function<void()> before;
        // Further keys, each pressed and released, in order.
        std::vector<SDL_Scancode> keys;
    };

    // Without a queue the keys go to the menu object's input.
    explicit MenuScript(VCThreadedInput* queue = nullptr) : m_queue(queue)
    {
        Instance() = this;
        MWMenuPage::SetObserver(Observe);
    }
    ~MenuScript()
    {
        MWMenuPage::SetObserver(nullptr);
        Instance() = nullptr;
    }
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;

    // The button'th enabled button of the page's column (0 the first).
    MenuScript& Choose(const std::string& page, int button, uint32_t pass = 0,
                       std::function<void()> before = {})
    {
        steps.push_back({page, pass, button + 1, false, std::move(before), {}});
        return *this;
    }
    MenuScript& Keys(const std::string& page, std::vector<SDL_Scancode> keys, uint32_t pass = 0,
                     std::function<void()> before = {})
    {
        steps.push_back({page, pass, 0, false, std::move(before), std::move(keys)});
        return *this;
    }
    // Up from no highlight reaches the last button (leave, quit), then Enter.
    MenuScript& Leave(const std::string& page, uint32_t pass = 0)
    {
        return Keys(page, {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, pass);
    }
    MenuScript& Close(const std::string& page, uint32_t pass = 0, std::function<void()> before = {})
    {
        steps.push_back({page, pass, 0, true, std::move(before), {}});
        return *this;
    }

    static constexpr uint32_t kIdlePasses = 100;

    std::deque<Step> steps;
    // The pages opened, in order, and those that found no step for them.
    std::vector<std::string> opened;
    std::vector<std::string> unscripted;

private:
    static MenuScript*& Instance()
    {
        static MenuScript* script = nullptr;
        return script;
    }
    void Tap(SDL_Scancode key)
    {
        VCThreadedInput* queue = m_queue;
        if (queue == nullptr && MWMenu::Current() != nullptr) queue = MWMenu::Current()->input;
        if (queue == nullptr) return;
        queue->PushSdlEvent(Key(SDL_KEYDOWN, key));
        queue->PushSdlEvent(Key(SDL_KEYUP, key));
    }
    static void Observe(const char* page, uint32_t pass)
    {
        MenuScript* self = Instance();
        if (self == nullptr) return;
        if (pass == 0) self->opened.push_back(page);
        const bool mine = !self->steps.empty() && self->steps.front().page == page;
        if (!mine) {
            if (pass == 0) self->unscripted.push_back(page);
            // A page left running with nothing more to do for it is closed after a while.
            if (pass == 0 || pass >= kIdlePasses) QuitRequested = true;
            return;
        }
        // A step for the first pass waits for the page's next opening.
        const uint32_t at = self->steps.front().pass;
        if (at == 0 ? pass != 0 : pass < at) return;
        Step step = std::move(self->steps.front());
        self->steps.pop_front();
        if (step.before) step.before();
        if (step.closeWindow) {
            QuitRequested = true;
            return;
        }
        for (int i = 0; i < step.downs; ++i) self->Tap(SDL_SCANCODE_DOWN);
        if (step.downs > 0) self->Tap(SDL_SCANCODE_RETURN);
        for (SDL_Scancode key : step.keys) self->Tap(key);
    }

    VCThreadedInput* m_queue;
};
