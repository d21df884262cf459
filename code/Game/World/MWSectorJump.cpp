/*
 * Keeps a jump sector's lines: AddLine takes them over, the destructor deletes them.
 */
#include "World/MWSectorJump.h"

#include "World/MWLineJump.h"

MWSectorJump::~MWSectorJump()
{
    for (MWLineJump* line : lines) delete line;
}

void MWSectorJump::AddLine(MWLineJump* line)
{
    lines.push_back(line);
    linesChanged = 1;
}
