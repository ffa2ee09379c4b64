"""The layering check: quiet on a tree where every folder uses only folders
below it; a breach by an include or by a link is named."""
import importlib.util
import os
import sys
import tempfile
import unittest

spec = importlib.util.spec_from_file_location("layering", sys.argv.pop(1))
layering = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layering)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class Layering(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, "common/CMakeLists.txt", "borvina_library(borvina_common SOURCES Util.cpp DEPENDS Qt6::Core)\n")
        write(self.root, "common/Util.h", "#pragma once\n")
        write(self.root, "shell/widgets/CMakeLists.txt",
              "borvina_library(borvina_shell_widgets\n  SOURCES UMDIChild.cpp\n  DEPENDS borvina_common)\n")
        write(self.root, "shell/widgets/UMDIChild.h", '#pragma once\n#include "Util.h"\n')
        write(self.root, "ui/editor/CMakeLists.txt",
              "borvina_library(borvina_editor SOURCES UfmProject.cpp DEPENDS borvina_shell_widgets)\n")
        write(self.root, "ui/editor/UfmProject.cpp", '#include "UfmProject.h"\n#include "UMDIChild.h"\n#include <QWidget>\n')
        write(self.root, "ui/editor/UfmProject.h", "#pragma once\n")
        write(self.root, "app/widgets/CMakeLists.txt",
              "borvina_library(borvina_main_window SOURCES UMainForm.cpp DEPENDS borvina_editor)\n")
        write(self.root, "app/widgets/UMainForm.h", '#pragma once\n#include "UfmProject.h"\n')
        # Tests stand above everything.
        write(self.root, "tests/ui/editor/ProjectTest.cpp", '#include "UMainForm.h"\n')

    def tearDown(self):
        self.tmp.cleanup()

    def test_a_tree_that_uses_only_lower_floors_passes(self):
        self.assertEqual(layering.breaches(self.root), [])

    def test_a_window_including_a_header_of_the_program_is_named(self):
        write(self.root, "ui/editor/UfrSmetaObserve.cpp", '#include "UMainForm.h"\n')
        self.assertEqual(layering.breaches(self.root),
                         ["ui/editor/UfrSmetaObserve.cpp: includes UMainForm.h of app/widgets"])

    def test_a_lower_library_linking_a_higher_one_is_named(self):
        write(self.root, "shell/widgets/CMakeLists.txt",
              "borvina_library(borvina_shell_widgets SOURCES UMDIChild.cpp DEPENDS borvina_common)\n"
              "target_link_libraries(borvina_shell_widgets PRIVATE borvina_editor)\n")
        self.assertEqual(layering.breaches(self.root),
                         ["shell/widgets/CMakeLists.txt: borvina_shell_widgets links borvina_editor of ui/editor"])

    def test_a_name_that_a_lower_folder_also_has_is_taken_as_the_lower(self):
        # Resolved by name, an include is upward only when no lower folder has it.
        write(self.root, "app/widgets/UfmProject.h", "#pragma once\n")
        write(self.root, "shell/widgets/UQVClipboard.h", "#pragma once\n")
        write(self.root, "app/UQVClipboard.h", "#pragma once\n")
        write(self.root, "ui/editor/UfrSmetaBase.cpp", '#include "UfmProject.h"\n#include "UQVClipboard.h"\n')
        self.assertEqual(layering.breaches(self.root), [])


if __name__ == "__main__":
    unittest.main()
