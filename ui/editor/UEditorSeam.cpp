/*
 * Keeps the single callback table in a function-local static, built on first use.
 */
#include "UEditorSeam.h"

TEditorSeam &EditorSeam()
{
    static TEditorSeam seam;
    return seam;
}
