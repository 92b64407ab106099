Points_Start
  Point,O,1000.0000,2000.0000,50.0000,MH
  Point,A,1010.0000,2000.0000,-00000000.0000,
  Point,C,1100.0000,2100.0000,10.0000,
  Point,S,1100.0000,2110.0000,10.0000,
  Point,E,1110.0000,2100.0000,10.0000,
  Point,W,1100.0000,2090.0000,10.0000,
Points_End

Figures_Start
  Figure_Start
 `  Node,O,Tangent
    Node,A,Spline
    Node,S,Tangent
    Node,C,Arc-CCW
    Node.0000,2100.0000,10.0000,
  Poiart
    Node,S,Tangent
    Node,C,Arc-CW
    Node,W,Tangent
  Figure_End
Figures_End

