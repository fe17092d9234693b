// TViewPanes: the file list with the other views beside it. A splitter: the list on the
// left, and on the right a tab for each other view (the tab bar shows once there are two);
// the view "list" shuts the right pane. The View menu picks the view; dragging the
// splitter shut or open picks it too. The list keeps its width when the window is resized.
#pragma once

#include <QSplitter>

#include <map>

#include "t_ViewKinds.h"

class QActionGroup;
class QMenu;
class QTabWidget;

class TViewPanes : public QSplitter {
  Q_OBJECT

 public:
  // AList is the left pane.
  TViewPanes(QWidget* AList, QWidget* AParent = nullptr);

  // Puts AView into the right pane as the view AKind. REQUIRES: AKind is not vkList.
  void AddView(TViewKind AKind, QWidget* AView);
  QMenu* Menu() const { return mnuView; }
  void SetView(TViewKind AKind);
  TViewKind View() const { return FView; }
  // The list's width while another view is beside it.
  void SetListWidth(int AWidth);
  int ListWidth() const { return FListWidth; }

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  // Gives the panes their widths for the view, once the splitter has its own.
  void ApplySizes();
  void OnSplitterMoved();
  void OnTabChanged();
  // Returns the view of the tab shown.
  TViewKind TabView() const;
  void ShowViewChecked();

  QTabWidget* tabViews = nullptr;
  QMenu* mnuView = nullptr;
  QActionGroup* FViewActions = nullptr;
  std::map<QWidget*, TViewKind> FViewOfTab;
  TViewKind FView = vkList;
  int FListWidth = 360;
  bool FSized = false;  // the widths were given once the splitter had its width
};
