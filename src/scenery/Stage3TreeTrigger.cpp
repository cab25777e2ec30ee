/*
 * Any contact starts a short linear move whose target is worked out afresh from the tree at each
 * entry.
 */
#include "scenery/Stage3TreeTrigger.h"

#include "scenery/SceneryRules.h"

void Stage3TreeTrigger::describe(bc::Fields<Stage3TreeTrigger>& f) {
  f.required("treeObj", &Stage3TreeTrigger::treeObj);
}

void Stage3TreeTrigger::onTriggerEnter(const bc::Contact&) {
  tweens().move(*treeObj, scenery::offsetFrom(*treeObj, kRise),
                {.time = kTime, .ease = bc::Ease::Linear});
}
