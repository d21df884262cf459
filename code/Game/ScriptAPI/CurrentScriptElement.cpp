#include "ScriptAPI/CurrentScriptElement.h"

#include "Elements/MWElement.h"

namespace {
uint32_t g_current = 0;
} // namespace

uint32_t CurrentScriptElement::Get() { return g_current; }

MWElement* CurrentScriptElement::GetElement() { return MWElement::FromHandle(g_current); }

void CurrentScriptElement::Set(uint32_t handle) { g_current = handle; }

CurrentScriptElement::Scope::Scope(const MWElement* element) : previous(g_current)
{
    g_current = element != nullptr ? element->GetHandle() : 0;
}

CurrentScriptElement::Scope::~Scope() { g_current = previous; }
