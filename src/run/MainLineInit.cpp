#include "run/MainLineInit.h"

namespace {

// Where obj2 stands for a run started at checkpoint 2 of the stage marked 6.
const bc::Vec3 kStage6CheckPoint2Place{449.3f, 7.0f, 914.6f};

}  // namespace

MainLineInit::~MainLineInit() {
  if (instance == this) instance = nullptr;
}

void MainLineInit::onCreate() {
  instance = this;
}

void MainLineInit::InitMainLine(int checkPoint) {
  if (checkPoint == 1 && stageFlg == -1) {
    if (obj1) obj1->setActive(false);
  } else if (checkPoint == 2 && stageFlg == 6) {
    if (obj1) obj1->setActive(false);
    if (obj2) obj2->setPosition(kStage6CheckPoint2Place);
  } else if (checkPoint == 2 && stageFlg == -1) {
    if (obj2) obj2->setActive(false);
  }
}
