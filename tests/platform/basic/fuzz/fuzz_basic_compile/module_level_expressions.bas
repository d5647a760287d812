Sub A()
 Dim x
End Sub
Const C = x + 1 / 0
Sub F(Optional b = 1 / 0)
End Sub
