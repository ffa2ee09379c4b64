#pragma once
// What the project window needs of the main window and of libraries that
// sit above it or are not built yet. The program's start-up fills each
// entry; an empty entry means the feature is missing and the step that
// needs it is skipped. Tests fill them with recording fakes.

#include <functional>

struct TEditorSeam {
    // The main window is closing itself because the system suspends: a
    // modified project is then saved without a question.
    std::function<bool()> IsSuspending;
};

// The process-wide table.
TEditorSeam &EditorSeam();
