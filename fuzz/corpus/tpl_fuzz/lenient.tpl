points_start
 point,{7},{1.5},2.5,{3.5},{MH}
	POINT,8,1,1
  Point,9,1e3,-2,0,{ x }
POINTS_END
figures_start
figure_start
node,7,bezier
node,9,ARC-CW
node,8,tangent
node,missing,Tangent
figure_end
FiGuReS_eNd
