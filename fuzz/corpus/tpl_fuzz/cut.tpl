Points_Start
  Point,1,0,0,0,
Figures_Start
  Figure_Start
    Node,1,Tan