#!/usr/bin/env python3
"""Mechanical translations between Android 14's AIDL files and Debian's aidl (Android 10's).

  fold-constants INPUT.aidl OUTPUT.aidl
      Copies an AIDL file with each `const int NAME = EXPR;` folded to its value. aidl 10 reads
      only literals there; later files write expressions of literals and earlier constants
      (`1 << 0`, `A | B`). Nothing else changes, and the lines stay where they were. An
      expression of anything but integers, earlier constants, parentheses and the operators
      << >> | & ^ ~ + - * is refused, so the copy never holds a guess.

  nullable-to-optional INPUT OUTPUT
      Copies a file that aidl 10 generated with each `::std::unique_ptr<` as `::std::optional<`:
      aidl 10 gives a @nullable value the type std::unique_ptr, later aidl (and the libbinder
      that uses the interface) std::optional. aidl 10 writes std::unique_ptr for nothing else.
"""
import ast
import re
import sys

CONST = re.compile(r"(\bconst\s+int\s+(\w+)\s*=\s*)([^;]*)(;)", re.S)
OPERATORS = {
    ast.LShift: lambda a, b: a << b,
    ast.RShift: lambda a, b: a >> b,
    ast.BitOr: lambda a, b: a | b,
    ast.BitAnd: lambda a, b: a & b,
    ast.BitXor: lambda a, b: a ^ b,
    ast.Add: lambda a, b: a + b,
    ast.Sub: lambda a, b: a - b,
    ast.Mult: lambda a, b: a * b,
}


def evaluate(node, known):
    if isinstance(node, ast.Expression):
        return evaluate(node.body, known)
    if isinstance(node, ast.Constant) and type(node.value) is int:
        return node.value
    if isinstance(node, ast.Name) and node.id in known:
        return known[node.id]
    if isinstance(node, ast.BinOp) and type(node.op) in OPERATORS:
        return OPERATORS[type(node.op)](evaluate(node.left, known), evaluate(node.right, known))
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.Invert, ast.USub)):
        value = evaluate(node.operand, known)
        return ~value if isinstance(node.op, ast.Invert) else -value
    raise ValueError(ast.dump(node))


def fold(text):
    known = {}

    def replace(match):
        name, expression = match.group(2), " ".join(match.group(3).split())
        try:
            value = evaluate(ast.parse(expression, mode="eval"), known)
        except (SyntaxError, ValueError) as error:
            raise SystemExit(f"cannot fold constant {name} = {expression}: {error}")
        if not -2**31 <= value < 2**31:
            raise SystemExit(f"constant {name} = {expression} is {value}, not an int")
        known[name] = value
        # The lines the expression spanned stay, so that aidl reports the lines of the source.
        return f"{match.group(1)}{value}{match.group(4)}" + "\n" * match.group(3).count("\n")

    return CONST.sub(replace, text)


def nullable_to_optional(text):
    return text.replace("::std::unique_ptr<", "::std::optional<")


def main():
    steps = {"fold-constants": fold, "nullable-to-optional": nullable_to_optional}
    if len(sys.argv) != 4 or sys.argv[1] not in steps:
        raise SystemExit(__doc__)
    step, source_path, out_path = steps[sys.argv[1]], sys.argv[2], sys.argv[3]
    with open(source_path, encoding="utf-8") as source:
        text = source.read()
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(step(text))


if __name__ == "__main__":
    main()
