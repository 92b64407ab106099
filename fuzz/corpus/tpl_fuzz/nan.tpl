Points_Start
Point,1,nan,0,0
Points_End
