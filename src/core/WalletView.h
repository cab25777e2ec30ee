// The wallet on screen (the home scene's top bar). Code outside the home folder that changes the
// wallet, a dialog's charge or a stage's energy, asks it to redraw through this slot; the open
// home scene fills it and empties it when it goes.
#pragma once

class WalletView {
 public:
  static inline WalletView* shown = nullptr;

  virtual void refreshTopBar() = 0;

 protected:
  ~WalletView() = default;
};

// Redraws the wallet shown, if a scene shows one.
inline void refreshWalletView() {
  if (WalletView::shown) WalletView::shown->refreshTopBar();
}
