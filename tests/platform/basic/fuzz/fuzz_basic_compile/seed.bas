Option Explicit
Dim g(1 To 3) As Long
Function F(n, Optional m = 2) As Long
 If n <= 1 Then F = 1 Else F = n * F(n - 1)
End Function
Sub Main()
 Dim i As Long, s$, v
 On Error Resume Next
 For i = 1 To 3: g(i) = F(i): Next
 s = Format(g(3), "0.00") & Mid("abc", 2)
 Select Case i
  Case 1 To 2, Is > 5: Print s
  Case Else: v = Array
 End Select
 Do While i > 0: i = i - 1: Loop
 ReDim Preserve g(5)
 Print Err.Number
End Sub
