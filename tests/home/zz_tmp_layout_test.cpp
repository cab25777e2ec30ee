/*
 * Prints where the main parts of the shipped home page lie vertically in four window shapes. It
 * has no expectations of its own; the result is the printed table.
 */
#include <fstream>
#include <cstdio>
#include "home_test_support.h"
namespace hometest { namespace {
using L = HomeTest;
TEST_F(L, Dump) {
  for (float h : {1.6f, 16.0f/9, 2.0f, 19.5f/9}) {
    // h is height over width, while openHome() takes width over height, hence 1/h below: h = 2
    // gives a 1080 by 2160 window and an aspect of 0.5.
    ui.setWindowSize(1080, int(1080*h));
    std::ifstream in(BC_ASSET_DIR "/scenes/MainPage.json");
    openHome(json::parse(in), 1/h);
    frames(1);
    std::printf("ratio %.3f canvas h %.0f\n", h, 1080*h);
    for (const char* p : {"/Canvas/TopBar", "/Canvas/HomePage/ItemsObj", "/Canvas/HomePage/TitleObj", "/Canvas/HomePage/TabsObj",
        "/Canvas/HomePage/MusicListObj/Carousel/Viewport/Content/Card1", "/Canvas/HomePage/MusicListObj/MusicLine", "/Canvas/HomePage/StartButton", "/Canvas/TabBar",
        "/Canvas/ShopPage/ShopScrollView", "/Canvas/MessagePage/MessageScrollView", "/Canvas/SortPage/SortScrollView", "/Canvas/SortPage/MySortObj"}) {
      auto& r = g.get<bc::RectTransform>(p);
      std::printf("  %-70s y %7.1f .. %7.1f\n", p, r.worldMin().y, r.worldMax().y);
    }
  }
}
}}
