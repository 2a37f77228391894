#pragma once
// The image view's background colour for a theme (themeMenu numbering):
// 0 dark, 1 light, anything else the system's.
//
//   void MainWindow::themeChangeBackground() {
//       m_scene->setBackgroundColor(viewBackground(themeMenu::currentTheme()));
//   }

#include <QColor>

QColor viewBackground(int theme);
