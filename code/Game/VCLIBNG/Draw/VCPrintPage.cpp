/*
 * Stores a cut copy of each printed text, so the caller's view may end after the call.
 */
#include "VCLIBNG/Draw/VCPrintPage.h"

void VCPrintPage::Print(std::string_view text, VCPrintRow row)
{
    const std::string_view shown = text.substr(0, kMaxTextLength);
    if (row == VCPrintRow::Line) {
        m_line.assign(shown);
        return;
    }
    if (m_messages.size() == kMessageRows) m_messages.pop_front();
    m_messages.emplace_back(shown);
}
