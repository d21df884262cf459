/*
 * Holds one handle for the whole program, which nested Scope objects save, replace and restore in
 * reverse order.
 */
#include "ScriptAPI/CurrentScriptElement.h"

#include "Elements/MWElement.h"

namespace {
uint32_t gCurrent = 0;
} // namespace

uint32_t CurrentScriptElement::Get() { return gCurrent; }

MWElement* CurrentScriptElement::GetElement() { return MWElement::FromHandle(gCurrent); }

void CurrentScriptElement::Set(uint32_t handle) { gCurrent = handle; }

// A null element stores 0, hiding an outer event's element.
CurrentScriptElement::Scope::Scope(const MWElement* element) : m_previous(gCurrent)
{
    gCurrent = element != nullptr ? element->GetHandle() : 0;
}

CurrentScriptElement::Scope::~Scope() { gCurrent = m_previous; }
