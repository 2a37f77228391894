#pragma once
// The pipettes' radius in image pixels at a view scale: one screen pixel's
// worth of image around the clicked pixel. 1 at scale 1 and above; below,
// floor(1 / (2 scale) + 1 + 0.5): 2 at scale 0.5, 3 at 0.25. A scale that
// is not positive (no image shown) gives 1.
//
//   int MainWindow::getPixelRadius() { return pipetteRadius(m_scene->getScale()); }

int pipetteRadius(double scale);
