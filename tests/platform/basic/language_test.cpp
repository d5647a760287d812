// Small programs and what they print, or the error they end with.
#include <gtest/gtest.h>

#include "basic_runner.h"

namespace {

// One program to run and what it must leave behind. Every field is compared against the runner's
// result, so a case with no error keeps the zero and empty defaults below, and that also requires
// that nothing was reported.
struct Case {
  // Shown by SCOPED_TRACE next to any failing expectation, so it must tell the cases apart.
  const char* name;
  // Every source defines a Sub Main. Line ends may be \n, \r\n or a bare \r, and the continuation
  // case mixes all three and ends its last line with none.
  const char* source;
  // Everything printed, including what came before a failing line. Print joins items separated by
  // ; with nothing between them and gives numbers no padding, so For i = 10 To 1 Step -3 printing
  // i; gives 10, 7, 4, 1 and thus "10741", while Str(5) keeps its leading space as " 5".
  const char* output;
  // For example, 32767 + 1 on an Integer must stop with 6, while the same sum on a Long prints
  // 32768. Zero means the program must end without any error of the kind being checked.
  int32_t error = 0;   // run-time error number, or 18 for a compile error
  const char* report = "";  // what the error sink received
};

const Case kCases[] = {
    {"precedence",
     "Sub Main()\n Print 2 + 3 * 4 ^ 2 / 8\n Print -2 ^ 2\n Print 7 \\ 2 * 2\n Print 10 Mod 3 + 1\n"
     " Print 1 Or 2 And 0\n Print Not 1 = 2\n Print \"a\" & 1 + 2\n Print 2 ^ 3 ^ 2\nEnd Sub\n",
     "8\n-4\n1\n2\n1\nTrue\na3\n64\n"},
    {"integer overflow",
     "Sub Main()\n Dim a As Integer\n a = 32767\n a = a + 1\nEnd Sub\n", "", 6, "line 4: Overflow"},
    {"long arithmetic stays exact",
     "Sub Main()\n Dim a As Long\n a = 32767\n a = a + 1\n Print a; \" \"; 2147483647 - 1\nEnd Sub\n",
     "32768 2147483646\n"},
    {"integer division and Mod with negatives",
     "Sub Main()\n Print -7 \\ 2; \" \"; -7 Mod 2; \" \"; 7 Mod -2; \" \"; 7.6 \\ 2; \" \"; 2.5 \\ 1\nEnd Sub\n",
     "-3 -1 1 4 2\n"},
    {"division by zero", "Sub Main()\n Dim x\n x = 1 \\ 0\nEnd Sub\n", "", 11, "line 3: Division by zero"},
    {"strings",
     "Sub Main()\n Dim s As String\n s = \"  Hello, World  \"\n Print \"[\" & Trim(s) & \"]\"; Len(s)\n"
     " Print Left$(Trim(s), 5); Right(Trim$(s), 5); Mid(\"abcdef\", 2, 3); Mid(\"abcdef\", 4)\n"
     " Print InStr(\"banana\", \"an\"); InStr(3, \"banana\", \"an\"); InStr(\"banana\", \"x\"); InStr(1, \"ABC\", \"b\", 1)\n"
     " Print UCase(\"abc\"); LCase(\"DEF\"); Chr(65); Asc(\"a\"); String(3, \"z\"); \"[\" & Space(2) & \"]\"\n"
     " Print Str(5); Str(-5); Val(\" 12.5abc\"); Val(\"&HFF\"); Hex(255); Hex(-1); Oct(8)\n"
     " Print StrComp(\"a\", \"b\"); StrComp(\"B\", \"b\", 1); \"x\" < \"y\"; CStr(0.5); 1 / 4\nEnd Sub\n",
     "[Hello, World]16\nHelloWorldbcddef\n2402\nABCdefA97zzz[  ]\n 5-512.5255FFFFFF10\n-10True0.50.25\n"},
    {"Format patterns",
     "Sub Main()\n Print Format(1234.5, \"#,##0.00\"); \"|\"; Format(0.5, \"0.0\"); \"|\"; Format(3.14159, \"0.00\")\n"
     " Print Format(12345, \"0.00E+00\"); \"|\"; Format(0.25, \"0%\"); \"|\"; Format(-5, \"0;(0)\")\n"
     " Print Format(7, \"000\"); \"|\"; Format(0.5, \"#.##\"); \"|\"; Format(-2.5, \"0.0\"); \"|\"; Format(42)\n"
     " Print Format(1234567, \"Standard\"); \"|\"; Format(0, \"0.0;-0.0;zero\")\nEnd Sub\n",
     "1,234.50|0.5|3.14\n1.23E+04|25%|(5)\n007|.5|-2.5|42\n1,234,567.00|zero\n"},
    {"ReDim Preserve keeps elements",
     "Sub Main()\n Dim a() As Long, i As Integer\n ReDim a(1 To 3)\n For i = 1 To 3: a(i) = i * 10: Next\n"
     " ReDim Preserve a(1 To 5)\n a(5) = 50\n For i = LBound(a) To UBound(a): Print a(i); \",\";: Next\n Print\n"
     " ReDim a(2)\n Print UBound(a); a(0)\nEnd Sub\n",
     "10,20,30,0,50,\n20\n"},
    {"arrays of several dimensions and bounds errors",
     "Sub Main()\n Dim m(2, 1 To 3) As Integer\n m(2, 3) = 7\n Print m(2, 3); UBound(m, 2); LBound(m, 2)\n"
     " m(3, 1) = 1\nEnd Sub\n",
     "731\n", 9, "line 5: Subscript out of range"},
    {"loops with Exit",
     "Sub Main()\n Dim i, n, a(3)\n For i = 10 To 1 Step -3: Print i;: Next i\n Print\n"
     " For i = 1 To 100\n  If i = 4 Then Exit For\n  n = n + i\n Next\n Print n; i\n"
     " i = 0\n Do While i < 10\n  i = i + 1\n  If i = 5 Then Exit Do\n Loop\n Print i\n"
     " Do\n  i = i + 1\n Loop Until i >= 8\n Print i\n"
     " Do Until i = 0: i = i - 2: Loop\n Print i\n"
     " Do\n  i = i + 1\n  If i > 2 Then Exit Do\n Loop While True\n Print i\n"
     " While i < 6: i = i + 1: Wend\n Print i\n"
     " a(0) = \"p\": a(1) = \"q\": a(2) = \"r\"\n For Each n In a\n  If IsEmpty(n) Then Exit For\n  Print n;\n Next\n Print\n"
     " For i = 1 To 0: Print \"never\": Next\n Print i\nEnd Sub\n",
     "10741\n64\n5\n8\n0\n3\n6\npqr\n1\n"},
    {"a one-line If ends before the Next on its line",
     "Sub Main()\n Dim i As Long, s As Double\n For i = 1 To 4: s = s + i * 0.5: If s > 2 Then s = 0: Next\n Print s\n"
     " For i = 1 To 3: If i = 2 Then Print i Else Print -i: Next i\n"
     " Dim v\n For v = 1 To 40000: Next\n Print v; TypeName(v)\nEnd Sub\n",
     "2\n-1\n2\n-3\n40001Long\n"},
    {"typed arithmetic keeps BASIC's result types",
     "Sub Main()\n Dim a As Long, b As Long, i As Integer, d As Double, v\n a = 7: b = 2: i = 3\n"
     " v = a / b: Print v; TypeName(v)\n v = a * i: Print v; TypeName(v)\n v = i + i: Print TypeName(v)\n"
     " d = a - 0.5: Print d\n i = a * b: Print i\n If a > d Then Print \"gt\"\n"
     " Do While b < a: b = b + 2: Loop\n Print b\n Do: b = b - 3: Loop Until b <= i - 10\n Print b\nEnd Sub\n",
     "3.5Double\n21Long\nInteger\n6.5\n14\ngt\n8\n2\n"},
    {"Long overflow in arithmetic on typed variables",
     "Sub Main()\n Dim a As Long\n a = 2147483647\n a = a + 1\nEnd Sub\n", "", 6, "line 4: Overflow"},
    {"Double overflow and division by zero on typed variables",
     "Sub Main()\n Dim d As Double, z As Double\n On Error Resume Next\n d = 1E308: d = d * 10\n Print Err.Number\n"
     " Err.Clear: d = 1 / z\n Print Err.Number; d\n On Error GoTo 0\n d = d / z\nEnd Sub\n",
     "6\n111E+308\n", 11, "line 9: Division by zero"},
    {"an operand is read before a call to its right changes it",
     "Function Bump(n)\n n = n + 10\n Bump = 1\nEnd Function\n"
     "Sub Main()\n Dim x As Long, s\n x = 1\n Print x + Bump(x); x\n s = 5\n Print s & Bump(s); s\nEnd Sub\n",
     "211\n5115\n"},
    {"arithmetic writes through a ByRef parameter",
     "Sub AddTo(t As Double, n As Long)\n t = t + n\n n = n * 2\nEnd Sub\n"
     "Sub Main()\n Dim t As Double, n As Long\n t = 0.5: n = 3\n AddTo t, n\n AddTo t, n\n Print t; n\nEnd Sub\n",
     "9.512\n"},
    {"one Next closes two loops",
     "Sub Main()\n Dim a(1 To 2, 1 To 2) As Double, i As Long, j As Long, s As Double\n"
     " For i = 1 To 2: For j = 1 To 2: a(i, j) = i * 10 + j: s = s + a(i, j): Next j, i\n Print s; i; j\nEnd Sub\n",
     "6633\n"},
    {"a Next with more names than loops",
     "Sub Main()\n For i = 1 To 2\n  For j = 1 To 2\n  Next j, i, k\nEnd Sub\n", "", 18,
     "line 4: 'Next' without its block"},
    {"For counters of every kind",
     "Dim g As Long\nSub Main()\n Dim i As Long, v, k As Integer\n For i = 10 To 1 Step -4: Print i;: Next: Print i\n"
     " For v = 1 To 2 Step 0.5: Print v;: Next: Print TypeName(v)\n For k = 1 To 3: Next: Print k\n"
     " For g = 5 To 1 Step -2: Next: Print g\n For v = 1 To 100000: Next: Print v\n"
     " For i = 2147483646 To 2147483647: Next\nEnd Sub\n",
     "1062-2\n11.52Double\n4\n-1\n100001\n", 6, "line 9: Overflow"},
    {"Select Case with values, ranges, Is and lists",
     "Function Kind(x)\n Select Case x\n  Case 0: Kind = \"zero\"\n  Case 1, 2, 3: Kind = \"small\"\n"
     "  Case 4 To 9: Kind = \"medium\"\n  Case \"a\" To \"m\": Kind = \"early\"\n  Case Is >= 100: Kind = \"huge\"\n"
     "  Case Else: Kind = \"other\"\n End Select\nEnd Function\n"
     "Sub Main()\n Print Kind(0); \" \"; Kind(2); \" \"; Kind(9); \" \"; Kind(50); \" \"; Kind(100); \" \"; Kind(\"b\")\nEnd Sub\n",
     "zero small medium other huge early\n"},
    {"ByRef and ByVal",
     "Sub Bump(ByRef a, ByVal b)\n a = a + 1\n b = b + 1\nEnd Sub\n"
     "Sub Twice(n As Long)\n n = n * 2\nEnd Sub\n"
     "Sub Main()\n Dim x, y, z As Long\n x = 1: y = 1: z = 5\n Bump x, y\n Print x; y\n Bump (x), y\n Print x\n"
     " Call Twice(z)\n Twice z\n Print z\nEnd Sub\n",
     "21\n2\n20\n"},
    {"Optional arguments and IsMissing",
     "Function Add(a, Optional b = 10, Optional c)\n If IsMissing(c) Then c = 100\n Add = a + b + c\nEnd Function\n"
     "Sub Main()\n Print Add(1); \" \"; Add(1, 2); \" \"; Add(1, 2, 3); \" \"; Add(1, , 3)\nEnd Sub\n",
     "111 103 6 14\n"},
    {"factorial 12 by recursion",
     "Function Fact(n As Long) As Long\n If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\n"
     "Sub Main()\n Print Fact(12)\nEnd Sub\n",
     "479001600\n"},
    {"On Error Resume Next then Err.Number",
     "Sub Main()\n Dim x\n On Error Resume Next\n x = 1 / 0\n Print Err.Number; \" \"; Err.Description\n"
     " Err.Clear\n Print Err.Number\n x = CInt(\"abc\")\n Print Err; Erl\nEnd Sub\n",
     "11 Division by zero\n0\n138\n"},
    {"On Error GoTo, Resume Next and Err.Raise",
     "Sub Main()\n On Error GoTo Fail\n Print \"a\"\n Err.Raise 1001, \"me\", \"custom\"\n Print \"b\"\n"
     " Error 5\n Print \"c\"\n Exit Sub\nFail:\n Print Err.Number; \":\"; Err.Description\n Resume Next\nEnd Sub\n",
     "a\n1001:custom\nb\n5:Invalid procedure call or argument\nc\n"},
    {"errors inside a called procedure reach the caller's handler",
     "Sub Inner()\n Dim a(2)\n a(5) = 1\n Print \"not here\"\nEnd Sub\n"
     "Sub Main()\n On Error Resume Next\n Inner\n Print Err.Number\n On Error GoTo 0\n Inner\nEnd Sub\n",
     "9\n", 9, "line 3: Subscript out of range"},
    {"an untrapped error names its line",
     "Sub Main()\n Dim s\n s = \"x\"\n Print \"before\"\n s = s * 2\n Print \"after\"\nEnd Sub\n",
     "before\n", 13, "line 5: Type mismatch"},
    {"Resume without an error", "Sub Main()\n Resume Next\nEnd Sub\n", "", 20, "line 2: Resume without error"},
    {"a missing End If", "Sub Main()\n If 1 > 0 Then\n  Print 1\nEnd Sub\n", "", 18,
     "line 2: If block without End If"},
    {"Option Explicit refuses undeclared variables",
     "Option Explicit\nSub Main()\n Dim a\n a = 1\n b = 2\nEnd Sub\n", "", 18, "line 5: variable 'b' is not defined"},
    {"module-level declarations name no undeclared variable",
     "Dim g(1 To n)\nSub Main()\nEnd Sub\n", "", 18, "line 1: variable 'n' is not defined"},
    {"a procedure's variables end with it",
     "Sub A()\n Dim x\nEnd Sub\nConst C = x + 1\nSub Main()\nEnd Sub\n", "", 18,
     "line 4: variable 'x' is not defined"},
    {"a constant that fails to fold at module level", "Const C = 1 / 0\nSub Main()\nEnd Sub\n", "", 18,
     "line 1: a constant needs a constant value"},
    {"a default that fails to fold", "Sub F(Optional b = 1 / 0)\nEnd Sub\nSub Main()\nEnd Sub\n", "", 18,
     "line 1: a default must be a constant"},
    {"file statements are refused", "Sub Main()\n Open \"x\" For Output As #1\nEnd Sub\n", "", 18,
     "line 2: 'Open' is not supported in scripts"},
    {"Shell is refused", "Sub Main()\n x = Shell(\"ls\")\nEnd Sub\n", "", 18, "line 2: 'Shell' is not supported in scripts"},
    {"module variables, constants, Static and GoTo",
     "Const Base = 10, Twice = Base * 2\nDim total As Long\nPrivate names(1 To 2) As String\n"
     "Function Counter()\n Static n\n n = n + 1\n Counter = n\nEnd Function\n"
     "Sub Main()\n Counter\n Counter\n total = Twice + Counter()\n names(2) = \"two\"\n"
     " GoTo Skip\n Print \"skipped\"\nSkip:\n Print total; names(2); Len(names(1))\n If total > 5 Then Print \"big\" Else Print \"small\"\n"
     " End\n Print \"ended\"\nEnd Sub\n",
     "23two0\nbig\n"},
    {"types convert on assignment",
     "Sub Main()\n Dim i As Integer, l As Long, d As Double, b As Boolean, s As String, v\n"
     " i = 2.5: l = 3.5: d = \"1.25\": b = 7: s = 12\n v = i + l\n"
     " Print i; l; d; b; s; TypeName(v); VarType(s); TypeName(d); CBool(0); CInt(-2.5)\nEnd Sub\n",
     "241.25True12Long8DoubleFalse-2\n"},
    {"line continuation, Rem and separators",
     "Rem a comment\r\nSub Main() ' starts\r\n Dim a: a = 1 + _\r\n   2\r Print a ' three\rEnd Sub",
     "3\n"},
    {"function result by name and Exit Function",
     "Function Pick(n)\n Pick = \"low\"\n If n < 5 Then Exit Function\n Pick = \"high\"\nEnd Function\n"
     "Sub Main()\n Print Pick(1); Pick(9)\nEnd Sub\n",
     "lowhigh\n"},
    {"math functions",
     "Sub Main()\n Print Int(-2.5); Fix(-2.5); Abs(-3); Sgn(-4); Sqr(16); Exp(0); Log(1); Atn(0); Cos(0)\n"
     " Print Sqr(-1)\nEnd Sub\n",
     "-3-23-141001\n", 5, "line 3: Invalid procedure call or argument"},
};

// Runs every case in table order and checks output, error and report with EXPECT rather than
// ASSERT, so one broken case shows all its differences without stopping the rest.
TEST(BasicLanguage, ProgramsPrintOrFailAsExpected) {
  // A single runner serves all cases, so each expectation also requires that a run leaves nothing
  // behind that changes the next one; module variables and Static values from one case must not
  // show up in another.
  ScriptRunner runner;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The result carries the printed text, the compile and run-time error numbers and the report,
    // all compared below. Evaluation order shows through here too: in x + Bump(x) with x = 1, x is
    // read as 1 before Bump makes it 11 and returns 1, so that line prints 2 and then 11, giving
    // "211".
    ScriptRunner::Result r = runner.run(c.source);
    EXPECT_EQ(r.output, c.output);
    // 18 stands for a compile error, so those cases compare r.compile and leave r.error unchecked.
    // Every other case, including the error-free ones with 0, compares r.error and leaves
    // r.compile unchecked.
    EXPECT_EQ(c.error == 18 ? r.compile : r.error, c.error);
    // An empty expected report also checks that nothing reached the error sink for programs that
    // end normally or trap all their errors, like the Resume Next ones.
    EXPECT_EQ(r.report, c.report);
  }
}

}  // namespace
