/*
 * Runs one squad line's progress and the panel that buys units for the lines. A paid or free
 * research is started through a Research object, which calls back into the line as its
 * ResearchOwner; UpdateLevel then raises the level, saves it and upgrades one group of units.
 * Bought units take a second path: AddWarriors picks the selected line and calls AddUnits, which
 * brings in the next group and enlarges the squads. Both paths end in CheckWarriors, which hands
 * the current table stats and squad size to the enabled units. Saved values are loaded in
 * OnCreate, before OnStart restores a research that may raise them.
 */
#include "game/defenders/warriors_core_upgrade.h"

#include <algorithm>

#include "game/state/prefs.h"
#include "game/state/saved_values.h"

namespace lh {

namespace {
// These fallbacks have static storage because rowAt returns a reference to them; a local default
// would dangle.
const W_UpgradesDetail kNoDetail{};
const warriorLevel kNoStats{};

// Clamps the index into the table: with 60 rows, index 75 reads row 59 and index -1 reads row 0.
// The empty check has to come first, since an empty table would give std::clamp an upper bound of
// -1 below its lower bound of 0, which is undefined.
template <class Row>
const Row& rowAt(const std::vector<Row>& table, int index, const Row& none) {
    if (table.empty()) return none;
    return table[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}
}  // namespace

// ================================================================ WarriorsCoreUpgrade

void WarriorsCoreUpgrade::OnCreate() {
    currentLevel = SavedCount(key(keys::kCurrentLevel));
    HealthLevel = SavedCount(key(keys::kHealthLevel));
    cycleCounter = SavedCount(key(keys::kCycleCounter));
    _unitArmor = SavedCount(key(keys::kUnitArmor));
    // Both group counters start at 1, so group 0 gets its first level-up only after counter wraps,
    // and AddUnits does not reach it. OnStart replaces counter when a saved value exists.
    counter = 1;
    counterWarriorEnable = 1;
}

void WarriorsCoreUpgrade::OnStart() {
    _warriorLenght = static_cast<int>(_warriors.size());
    _windowsUI = world().FindObjectOfType<ResearchNotice>(true);
    _wallet = FindWallet();
    // The listener ignores the amount it is given and reads the wallet again, so the price colour
    // follows the balance itself.
    if (Wallet* w = _wallet.get()) w->MoneyChange.AddListener([this](int) { CheckButtonState(); }, this);
    // The research restore, after the group counter: a research that ended while the app was away raises
    // the group that was next.
    if (Prefs().hasKey(key(keys::kCounter))) counter = SavedCount(key(keys::kCounter));
    research().Restore(detail(currentLevel).TimeResearch);
    // Comes after the restore so that the units get the stats of a level gained while the app was
    // away.
    CheckWarriors(1);
    if (Prefs().hasKey(key(keys::kCounterWarriorEnable))) AdsCheckWarriorsEnableState();
    research().Show();
}

void WarriorsCoreUpgrade::OnUpdate() {
    // Unscaled time keeps the research at real pace when the game is paused or sped up.
    research().Count(world().time().unscaledDeltaTime);
}

// Builds a new Research on each call, so progress between frames has to live in the fields passed
// here and in the saved keys. The id keeps the keys of the lines apart.
Research WarriorsCoreUpgrade::research() {
    return Research(
        {_timer, tempTimer, _isprocess, _saveCurrentTimer, timerDisplayText, researchProgressDisplay},
        {keys::kIsProcessWarrior, keys::kTimerWarior, keys::kSaveCurrentTimer, id}, {.runsOnlyAtOne = true},
        *this);
}

// ---------------------------------------------------------------- research starts and speed-ups

void WarriorsCoreUpgrade::Upgrade() {
    Wallet* w = _wallet.get();
    // The test is greater-than, so a line standing exactly at kTopLevel can still research one
    // more level.
    if (isActive || currentLevel > kTopLevel || !w) return;
    const W_UpgradesDetail& row = detail(currentLevel);
    if (w->GetMoney() < row.Price) return;
    // The payment and the research it buys land in the save together.
    Store::Transaction guard(Prefs());
    // SetMoney takes a change, not a new balance, hence the negative price.
    w->SetMoney(-row.Price);
    _timer = row.TimeResearch;
    UseUpgrade();
    // Blocks a second payment until UpdateLevel clears the flag at the end of a research.
    isActive = true;
}

void WarriorsCoreUpgrade::AdsUpgrade() {
    if (currentLevel > kTopLevel) return;
    // The free research lasts one fixed time, whatever TimeResearch the level's row holds.
    _timer = Research::kAdsResearchTime;
    UseUpgrade();
}

void WarriorsCoreUpgrade::UseUpgrade() {
    research().Start();
}

void WarriorsCoreUpgrade::SaveTimer() {
    ResearchClock::Checkpoint();
}

void WarriorsCoreUpgrade::GemUpgradeProcess() {
    research().FinishWithGems(_wallet.get(), detail(currentLevel).GemPrice);
}

void WarriorsCoreUpgrade::AdsUpgradeProcess() {
    // Passes the research time of the last row, not of the current level; an empty table gives 0.
    research().Cut(details.empty() ? 0.0f : details.back().TimeResearch);
}

// ---------------------------------------------------------------- level-up and units

void WarriorsCoreUpgrade::UpdateLevel() {
    Store& s = Prefs();
    Store::Transaction guard(s);
    isActive = false;  // the busy flag of the paid research ends with any research
    currentLevel = SaturatingAdd(currentLevel, 1);
    _unitArmor = SaturatingAdd(_unitArmor, squads::kArmorPerLevel);
    s.setInt(key(keys::kCurrentLevel), currentLevel);
    s.setInt(key(keys::kUnitArmor), _unitArmor);
    // Drops the finished research's stored time so that it is not left for a later restore.
    s.deleteKey(key(keys::kSaveCurrentTimer));
    for (const Ref<WarriorAttack_1>& r : _warriors)
        if (WarriorAttack_1* unit = r.get())
            if (unit->groupId == counter) unit->UpgradeWarriors();
    CheckWarriors(1);
    counter = SaturatingAdd(counter, 1);
    // Wraps past the last group: a level-up that raised kLastGroup adds one to cycleCounter and
    // makes group 0 next.
    if (counter > squads::kLastGroup) {
        cycleCounter = SaturatingAdd(cycleCounter, 1);
        s.setInt(key(keys::kCycleCounter), cycleCounter);
        counter = 0;
    }
    if (ResearchNotice* notice = _windowsUI.get()) notice->ActiveNotification();
    // Stored after the wrap, so the saved value is the group that the next level-up raises.
    s.setInt(key(keys::kCounter), counter);
}

// Brings in the next group while one is left. With addunits true it also raises HealthLevel, and
// that continues after the last group is in, so later purchases still enlarge the squads. The
// restore passes false because HealthLevel was already saved.
void WarriorsCoreUpgrade::AddUnits(bool addunits) {
    if (counterWarriorEnable <= squads::kLastGroup) {
        for (const Ref<WarriorAttack_1>& r : _warriors)
            if (WarriorAttack_1* unit = r.get())
                if (unit->groupId == counterWarriorEnable) unit->AddUnit();
        counterWarriorEnable += 1;
    }
    if (addunits) {
        HealthLevel = SaturatingAdd(HealthLevel, 1);
        Prefs().setInt(key(keys::kHealthLevel), HealthLevel);
    }
    CheckWarriors(1);
}

// The type is passed on to each unit's CheckStats: 1 after a load, a level-up or an added unit, 0
// when a rampage stops.
void WarriorsCoreUpgrade::CheckWarriors(int type) {
    const warriorLevel& row = stats(currentLevel);
    for (const Ref<WarriorAttack_1>& r : _warriors)
        if (WarriorAttack_1* unit = r.get())
            if (unit->warriorEnable > 0) unit->CheckStats(squadSize(), row.Attack, row.AttackTimer, type);
}

void WarriorsCoreUpgrade::SaveCounterWarriorsEnable() {
    // Stores how many groups were brought in, not the next one: after two additions the counter is
    // 3 and 2 is saved, so the restore calls AddUnits twice and gets groups 1 and 2 back.
    Prefs().setInt(key(keys::kCounterWarriorEnable), counterWarriorEnable - 1);
}

void WarriorsCoreUpgrade::AdsCheckWarriorsEnableState() {
    // More than the five groups there are brings nothing more in; a damaged save cannot make this spin.
    const int n = std::clamp(Prefs().getInt(key(keys::kCounterWarriorEnable)), 0, squads::kLastGroup);
    for (int i = 0; i < n; ++i) AddUnits(false);
    // The count is used once; a later start brings groups back only if it was saved again.
    Prefs().deleteKey(key(keys::kCounterWarriorEnable));
}

void WarriorsCoreUpgrade::UseRampage(float cycle) {
    for (const Ref<WarriorAttack_1>& r : _warriors)
        if (WarriorAttack_1* unit = r.get())
            if (unit->warriorLevel > 0) {
                // Scales the unit's start values, not its current ones, so repeated calls do not
                // compound. Attack drops its fraction: a start attack of 15 with cycle 1.5 becomes
                // 22. Current health is overwritten.
                unit->_isRampage = true;
                unit->_health = unit->_startHealth * cycle;
                unit->_attack = static_cast<int>(static_cast<float>(unit->_startAttack) * cycle);
            }
}

void WarriorsCoreUpgrade::StopRampage() {
    CheckWarriors(0);
}

// ---------------------------------------------------------------- panel

void WarriorsCoreUpgrade::UpdateText() {
    const W_UpgradesDetail& row = detail(currentLevel);
    SetText(priceDisplayText, std::to_string(row.Price));
    SetText(gemPriceDisplayText, std::to_string(row.GemPrice));
    SetText(attackDisplayText, std::to_string(stats(currentLevel).Attack));
    // The health text shows the armor gained by levels; HealthLevel counts bought units and feeds
    // squadSize instead.
    SetText(healthDisplayText, std::to_string(_unitArmor));
    const int next = SaturatingAdd(currentLevel, 1);
    SetText(levelDisplayText, std::to_string(next));
    // At the last stats row both lookups clamp to the same row, so the gain reads +0.
    SetText(attackNextLevelDisplayText,
            "+" + std::to_string(stats(next).Attack - stats(currentLevel).Attack));
    SetText(armorNextLevelDisplayText, "+" + std::to_string(squads::kArmorPerLevel));
}

void WarriorsCoreUpgrade::CheckButtonState() {
    const Wallet* w = _wallet.get();
    const bool affordable = w && w->GetMoney() >= detail(currentLevel).Price;
    ColourPrice(_buttonCostImages, priceDisplayText.get(), affordable);
}

// A positive value shows the research group, zero or less the idle group. Past the top level with
// no research running, neither is shown.
void WarriorsCoreUpgrade::CheckProcess(int cheker) {
    // The idle group offers the paid and the free research, both of which refuse past the top level: there
    // it stays hidden rather than show buttons that take a price or an ad and give nothing.
    if (progressObjects.size() > 0) Show(progressObjects[0], cheker <= 0 && currentLevel <= kTopLevel);
    if (progressObjects.size() > 1) Show(progressObjects[1], cheker > 0);
}

// Every unit bought adds kWarriorsPerUnit to a base of the same size: HealthLevel 0 gives one
// share, HealthLevel 2 gives three. The sum is done in 64 bits because HealthLevel can saturate at
// the int limit, where adding 1 would overflow.
int WarriorsCoreUpgrade::squadSize() const {
    const long long size =
        static_cast<long long>(squads::kWarriorsPerUnit) * (static_cast<long long>(HealthLevel) + 1);
    return static_cast<int>(std::clamp<long long>(size, 0, 2147483647LL));
}

// Saved levels beyond the tables (a damaged save) read the last row instead of past the end.
const W_UpgradesDetail& WarriorsCoreUpgrade::detail(int level) const {
    return rowAt(details, level, kNoDetail);
}
const warriorLevel& WarriorsCoreUpgrade::stats(int level) const {
    return rowAt(_warriorLevel, level, kNoStats);
}

// Reports the first problem found. CheckProcess relies on the order of the two objects, idle group
// first.
std::string WarriorsCoreUpgrade::ValidateScene(const WarriorsCoreUpgrade& w) {
    for (const Ref<WarriorAttack_1>& r : w._warriors)
        if (r.isNull()) return "_warriors has an empty entry";
    if (w.progressObjects.size() != 2)
        return "progressObjects needs two objects: the idle group and the research group";
    return "";
}

void WarriorsCoreUpgrade::Describe(Visitor& v) {
    v.field("id", id);
    v.field("priceDisplayText", priceDisplayText);
    v.field("gemPriceDisplayText", gemPriceDisplayText);
    v.field("attackDisplayText", attackDisplayText);
    v.field("healthDisplayText", healthDisplayText);
    v.field("timerDisplayText", timerDisplayText);
    v.field("levelDisplayText", levelDisplayText);
    v.field("attackNextLevelDisplayText", attackNextLevelDisplayText);
    v.field("armorNextLevelDisplayText", armorNextLevelDisplayText);
    v.field("researchProgressDisplay", researchProgressDisplay);
    v.field("progressObjects", progressObjects);
    // Hidden entries hold saved progress or run state; the others are scene settings.
    v.field("currentLevel", currentLevel, {.hidden = true});
    v.field("HealthLevel", HealthLevel, {.hidden = true});
    v.field("counter", counter, {.hidden = true});
    v.field("counterWarriorEnable", counterWarriorEnable, {.hidden = true});
    v.field("_unitArmor", _unitArmor, {.hidden = true});
    v.field("cycleCounter", cycleCounter, {.hidden = true});
    v.field("_warriorLevel", _warriorLevel,
            {.minSize = kStatsRows,
             .note = "a stats row for every line level up to 60; the panel reads one beyond the top"});
    // This table may end one level before the stats table, since no research starts from the
    // highest level a line can reach.
    v.field("details", details,
            {.minSize = kResearchRows, .note = "a research row for every line level up to 59"});
    v.field("_warriors", _warriors);
    v.field("_timer", _timer, {.hidden = true});
    v.field("_isprocess", _isprocess, {.hidden = true});
    v.field("tempTimer", tempTimer, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_warriorLenght", _warriorLenght, {.hidden = true});
    v.field("_windowsUI", _windowsUI, {.hidden = true});
    v.field("isActive", isActive, {.hidden = true});
    v.field("_saveCurrentTimer", _saveCurrentTimer, {.hidden = true});
    v.field("_buttonCostImages", _buttonCostImages,
            {.minSize = 2, .note = "the buy button's plate and its currency's picture"});
    v.op("Upgrade", &WarriorsCoreUpgrade::Upgrade);
    v.op("AdsUpgrade", &WarriorsCoreUpgrade::AdsUpgrade);
    v.op("GemUpgradeProcess", &WarriorsCoreUpgrade::GemUpgradeProcess);
    v.op("AdsUpgradeProcess", &WarriorsCoreUpgrade::AdsUpgradeProcess);
    v.op("AddUnits", &WarriorsCoreUpgrade::AddUnits);
    v.op("CheckWarriors", &WarriorsCoreUpgrade::CheckWarriors);
    v.op("SaveCounterWarriorsEnable", &WarriorsCoreUpgrade::SaveCounterWarriorsEnable);
    v.op("AdsCheckWarriorsEnableState", &WarriorsCoreUpgrade::AdsCheckWarriorsEnableState);
    v.op("UseUpgrade", &WarriorsCoreUpgrade::UseUpgrade);
    v.op("SaveTimer", &WarriorsCoreUpgrade::SaveTimer);
    v.op("UpdateText", &WarriorsCoreUpgrade::UpdateText);
    v.op("UseRampage", &WarriorsCoreUpgrade::UseRampage);
    v.op("StopRampage", &WarriorsCoreUpgrade::StopRampage);
}

// ================================================================ AddWarriors

void AddWarriors::OnCreate() {
    _wallet = FindWallet();
    if (Wallet* w = _wallet.get()) w->MoneyChange.AddListener([this](int) { CheckButtonState(); }, this);
}

void AddWarriors::AddUnit() {
    Wallet* w = _wallet.get();
    if (!w || w->GetMoney() < kUnitPrice) return;
    // The payment and the unit it buys land in the save together.
    Store::Transaction guard(Prefs());
    w->SetMoney(-kUnitPrice);
    AddFunc();
}

void AddWarriors::AdsAddUnit() {
    AddFunc();
}

// Shared by the paid and the free purchase, so lineCounter counts units from both.
void AddWarriors::AddFunc() {
    WarriorsCoreUpgrade* l = line();
    if (!l) return;
    l->AddUnits(true);
    lineCounter[static_cast<size_t>(_lineId)] += 1;
    CheckAdsButton();
}

void AddWarriors::CheckAdsButton() {
    WarriorsCoreUpgrade* l = line();
    if (!l) return;
    if (Button* b = adsButton.get())
        b->SetEnabled(lineCounter[static_cast<size_t>(_lineId)] < squads::kAdsPurchasesPerScene);
    // Shown from 1, so a line without bought units reads as level 1.
    if (Text* t = warriorsDisplayLevel.get()) t->text = std::to_string(SaturatingAdd(l->HealthLevel, 1));
    if (Text* t = _squadContainsDIsplayText.get())
        t->text = "1 squad contains - <color=#8FFF00>" + std::to_string(l->squadSize()) + "</color> warriors";
}

void AddWarriors::ActivateWarriorButtonsWrapper(int id) {
    // A line that the panel does not have leaves the selection as it is.
    if (id < 0 || id >= static_cast<int>(warriors.size()) || id >= static_cast<int>(lineCounter.size()))
        return;
    // Hides the old line's wrapper before _lineId changes, as the old index is lost afterwards.
    if (_lineId >= 0 && _lineId < static_cast<int>(_warriorsWrapperLine.size()))
        Show(_warriorsWrapperLine[static_cast<size_t>(_lineId)], false);
    _lineId = id;
    if (id < static_cast<int>(_warriorsWrapperLine.size()))
        Show(_warriorsWrapperLine[static_cast<size_t>(id)], true);
    // A change of zero, so selecting a line costs nothing.
    if (Wallet* w = _wallet.get()) w->SetMoney(0);
    // Hiding first makes a wrapper that is already open go through a full hide and show.
    Show(_mainWarriorButtonsWrapper, false);
    Show(_mainWarriorButtonsWrapper, true);
    CheckAdsButton();
}

void AddWarriors::DiactivateUI() {
    Show(_mainWarriorButtonsWrapper, false);
}

void AddWarriors::CheckButtonState() {
    const Wallet* w = _wallet.get();
    ColourPrice(_buttonCostImages, _buttonCostText.get(), w && w->GetMoney() >= kUnitPrice);
}

// Checks _lineId against both vectors, so after a non-null result callers can index lineCounter
// with it directly.
WarriorsCoreUpgrade* AddWarriors::line() const {
    if (_lineId < 0 || _lineId >= static_cast<int>(warriors.size()) ||
        _lineId >= static_cast<int>(lineCounter.size()))
        return nullptr;
    return warriors[static_cast<size_t>(_lineId)].get();
}

void AddWarriors::Describe(Visitor& v) {
    v.field("_lineId", _lineId);
    v.field("_buttons", _buttons);
    v.field("_warriorsWrapperLine", _warriorsWrapperLine);
    v.field("_mainWarriorButtonsWrapper", _mainWarriorButtonsWrapper);
    v.field("warriors", warriors, {.minSize = 2, .note = "one squad line per lane"});
    v.field("warriorsDisplayLevel", warriorsDisplayLevel);
    v.field("_squadContainsDIsplayText", _squadContainsDIsplayText);
    v.field("adsButton", adsButton);
    v.field("_buttonCostImages", _buttonCostImages,
            {.minSize = 2, .note = "the buy button's plate and its currency's picture"});
    v.field("_buttonCostText", _buttonCostText);
    v.field("lineCounter", lineCounter, {.hidden = true});
    v.field("isActive", isActive, {.hidden = true});
    v.field("_wallet", _wallet, {.hidden = true});
    v.op("AddUnit", &AddWarriors::AddUnit);
    v.op("AdsAddUnit", &AddWarriors::AdsAddUnit);
    v.op("ActivateWarriorButtonsWrapper", &AddWarriors::ActivateWarriorButtonsWrapper);
    v.op("DiactivateUI", &AddWarriors::DiactivateUI);
}

}  // namespace lh
