/*
 * Tests a character through its Windows-1251 byte; one without such a byte fails.
 */
#include "uCalcUtils.h"

#include "Win1251.h"

bool TCharSet::Contains(QChar c) const
{
    unsigned char b;
    return Win1251Byte(c, b) && ContainsByte(b);
}
