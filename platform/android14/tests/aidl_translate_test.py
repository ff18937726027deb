#!/usr/bin/env python3
"""aidl_translate.py's two steps: what each folds or maps, and what fold-constants refuses."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "binder",
                      "aidl_translate.py")


def run(step, text):
    """The step's output for TEXT, or SystemExit's message as an error."""
    with tempfile.TemporaryDirectory() as work:
        source, out = os.path.join(work, "in"), os.path.join(work, "out")
        with open(source, "w", encoding="utf-8") as f:
            f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, step, source, out], capture_output=True,
                              text=True, check=False)
        if done.returncode != 0:
            return None, done.stderr
        with open(out, encoding="utf-8") as f:
            return f.read(), None


class FoldConstants(unittest.TestCase):
    def test_folds(self):
        cases = [
            ("shift", "const int A = 1 << 4;", "const int A = 16;"),
            ("earlier constants",
             "const int A = 1 << 0; const int B = 1 << 1; const int C = A | B;",
             "const int A = 1; const int B = 2; const int C = 3;"),
            ("parentheses, hex, ~ and -",
             "const int A = (0x10 | 2) & ~2; const int B = -1;",
             "const int A = 16; const int B = -1;"),
            ("a literal stays", "const int A = 7;", "const int A = 7;"),
            ("other constants and code stay", 'const String S = "1 << 2"; void f(int x);',
             'const String S = "1 << 2"; void f(int x);'),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                out, error = run("fold-constants", text)
                self.assertIsNone(error)
                self.assertEqual(expected, out)

    def test_lines_stay_where_they_were(self):
        text = "const int A =\n    1 << 0\n    | 1 << 1;\nvoid f();\n"
        out, error = run("fold-constants", text)
        self.assertIsNone(error)
        self.assertEqual(text.count("\n"), out.count("\n"))
        self.assertEqual(3, out.splitlines().index("void f();"))

    def test_refuses(self):
        cases = [
            ("a name not defined before", "const int A = B | 1; const int B = 2;"),
            ("a division", "const int A = 4 / 2;"),
            ("a call", "const int A = f(1);"),
            ("a float", "const int A = 1.5;"),
            ("beyond int", "const int A = 1 << 31;"),
            ("not an expression", "const int A = 1 <<;"),
        ]
        for name, text in cases:
            with self.subTest(name):
                out, error = run("fold-constants", text)
                # Refused with a message naming the constant, not a traceback.
                self.assertIsNone(out)
                self.assertNotIn("Traceback", error)
                self.assertIn("constant A", error)


class NullableToOptional(unittest.TestCase):
    def test_maps_unique_ptr_only(self):
        text = ("::android::binder::Status f(::std::unique_ptr<::std::string>* a, "
                "::std::shared_ptr<int> b, ::std::unique_ptr<::android::os::ConnectionInfo> c);")
        out, error = run("nullable-to-optional", text)
        self.assertIsNone(error)
        self.assertEqual("::android::binder::Status f(::std::optional<::std::string>* a, "
                         "::std::shared_ptr<int> b, "
                         "::std::optional<::android::os::ConnectionInfo> c);", out)


if __name__ == "__main__":
    unittest.main()
