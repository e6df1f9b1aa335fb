/*
 * Builds two lists of titled tables that describe, for Lua script authors, the numbers and strings
 * their functions pass to or get from the engine: one for ScriptHandlerMgr handler kinds, one for
 * enumeration values of widgets, audio, input, physics, networking and updaters. Each row's number
 * comes from the C++ enumerator itself through KT_KIND or KT_VALUE, so renumbering an enumeration
 * changes the tables. The explanatory text, including the offsets it quotes, is fixed and must be
 * edited by hand. Each list is built on the first call of its function, and the same vector is
 * returned from then on.
 */
#include "scripting/lua-bindings/manual/LuaScriptCodes.h"

#include "audio/AudioEngine.h"
#include "extensions/AssetsManager.h"
#include "extensions/Control.h"
#include "extensions/EventAssetsManagerEx.h"
#include "extensions/ScrollView.h"
#include "foundation/EventKeyboard.h"
#include "foundation/EventTouch.h"
#include "network/WebSocket.h"
#include "physics/PhysicsContact.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"
#include "ui/CheckBox.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/RadioButton.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"
#include "ui/VideoPlayer.h"
#include "ui/Widget.h"

namespace kite {

namespace {

using H = ScriptHandlerMgr::HandlerType;

// A handler kind: its enumerator's name and number, then what the row says.
#define KT_KIND(N, ...) LuaCode{#N, static_cast<long long>(H::N), __VA_ARGS__}
// A value of an enumeration E, without the handler columns.
#define KT_VALUE(E, N, what) LuaCode{#N, static_cast<long long>(E::N), what, nullptr, nullptr}

// One shared string for the return column of every handler whose return value the engine does not
// use. Rows compare against nothing, so changing this wording changes all of them at once.
constexpr const char* kIgnored = "ignored";

}  // namespace

// Seven tables in a fixed order, each with a title, a paragraph of text and its rows. Each row
// holds the enumerator name stringized by KT_KIND (without the H:: prefix), its number cast to
// long long, then when the hook runs, what it receives and what its return value does.
const std::vector<LuaCodeTable>& luaHandlerKindTables() {
  // A function-local static, so C++11 initializes it exactly once, even if threads race on the
  // first call. The kind column follows H, but the offsets in the prose do not. The socket text
  // says n = kind − 16, so n = 1 (message) means kind 17. The scroll text says n = kind − 21, and
  // the updater text says kind − 31. The Spine text says n = kind − 64, so n = 3 means kind 67.
  // Reordering H keeps the numbers right but leaves these sentences stale.
  static const std::vector<LuaCodeTable> tables = {
      {"Node, menu, action and draw hooks",
       "These hooks take the function alone; the kind is implied. A second registration of the same "
       "kind on an object replaces the first.",
       {
           KT_KIND(NODE, "`kt.Node:registerScriptHandler(fn)`: the node enters or leaves the running scene, "
                         "or is cleaned up",
                   "one node event name (see Node events)", kIgnored),
           KT_KIND(MENU_CLICKED, "`kt.MenuItem:registerScriptTapHandler(fn)`: the item is activated",
                   "the item's tag (integer), the item (`kt.MenuItem`)", kIgnored),
           KT_KIND(CALLFUNC, "`kt.CallFunc:create(fn)`: the action runs",
                   "the action's target (`kt.Node`)", kIgnored),
           KT_KIND(GL_NODE_DRAW, "`kt.GLNode:registerScriptDrawHandler(fn)`: the node draws",
                   "the transform as an array of 16 numbers, the draw flags (integer)", kIgnored),
       }},
      {"Layer hooks",
       "Registered with the function and, for touches, `(fn, isMultiTouches, priority, swallows)`; the "
       "layer must also have touches, keys or the accelerometer enabled.",
       {
           KT_KIND(LAYER_TOUCHES, "`kt.Layer:registerScriptTouchHandler(fn, ...)`: a touch phase on the layer",
                   "the phase (\"began\", \"moved\", \"ended\", \"cancelled\"), then x and y in scene points; "
                   "for multiple touches the phase and one array {x1, y1, id1, x2, y2, id2, …}",
                   "single touches: true from \"began\" claims the touch, so its moves and end arrive; "
                   "otherwise ignored"),
           KT_KIND(LAYER_KEYPAD, "`kt.Layer:registerScriptKeypadHandler(fn)`: the back or menu key",
                   "\"backClicked\" or \"menuClicked\"", kIgnored),
           KT_KIND(LAYER_ACCELEROMETER, "`kt.Layer:registerScriptAccelerateHandler(fn)`: a motion sample",
                   "x, y, z and the timestamp (numbers)", kIgnored),
       }},
      {"Listener kinds",
       "`listener:registerScriptHandler(fn, kind)` on `kt.EventListenerKeyboard`, "
       "`kt.EventListenerTouchOneByOne`, `kt.EventListenerTouchAllAtOnce` and `kt.EventListenerMouse` "
       "takes one of these numbers; a kind of another listener class registers nothing, with no error. "
       "`kt.EventListenerAcceleration:create(fn)` and `kt.EventListenerCustom:create(name, fn)` take "
       "the function alone.",
       {
           KT_KIND(EVENT_ACC, "the acceleration listener's sample",
                   "the event (`kt.Event`), then x, y, z and the timestamp", kIgnored),
           KT_KIND(EVENT_CUSTOM, "a custom event of the listener's name is dispatched",
                   "the event (`kt.EventCustom`)", kIgnored),
           KT_KIND(EVENT_KEYBOARD_PRESSED, "a key goes down", "the key code (integer, see Key codes), the event",
                   kIgnored),
           KT_KIND(EVENT_KEYBOARD_RELEASED, "a key goes up", "the key code, the event", kIgnored),
           KT_KIND(EVENT_TOUCH_BEGAN, "a touch begins (one-by-one listener)",
                   "the touch (`kt.Touch`), the event (`kt.Event`)",
                   "true claims the touch: only then do its moved, ended and cancelled calls arrive"),
           KT_KIND(EVENT_TOUCH_MOVED, "a claimed touch moves", "the touch, the event", kIgnored),
           KT_KIND(EVENT_TOUCH_ENDED, "a claimed touch ends", "the touch, the event", kIgnored),
           KT_KIND(EVENT_TOUCH_CANCELLED, "a claimed touch is cancelled", "the touch, the event", kIgnored),
           KT_KIND(EVENT_TOUCHES_BEGAN, "touches begin (all-at-once listener)",
                   "an array of `kt.Touch`, the event", kIgnored),
           KT_KIND(EVENT_TOUCHES_MOVED, "touches move", "an array of `kt.Touch`, the event", kIgnored),
           KT_KIND(EVENT_TOUCHES_ENDED, "touches end", "an array of `kt.Touch`, the event", kIgnored),
           KT_KIND(EVENT_TOUCHES_CANCELLED, "touches are cancelled", "an array of `kt.Touch`, the event",
                   kIgnored),
           KT_KIND(EVENT_MOUSE_DOWN, "a mouse button goes down", "the event (`kt.EventMouse`)", kIgnored),
           KT_KIND(EVENT_MOUSE_UP, "a mouse button goes up", "the event", kIgnored),
           KT_KIND(EVENT_MOUSE_MOVE, "the mouse moves", "the event", kIgnored),
           KT_KIND(EVENT_MOUSE_SCROLL, "the wheel turns", "the event", kIgnored),
           KT_KIND(EVENT_FOCUS, "`kt.EventListenerFocus:registerScriptHandler(fn)`: the focus moves",
                   "the widget losing focus, the widget getting it (`ktui.Widget` or nil)", kIgnored),
       }},
      {"Physics contact kinds",
       "`kt.EventListenerPhysicsContact:registerScriptHandler(fn, kind)` takes one of these numbers; "
       "another number registers nothing and logs \"registerScriptHandler: kind N is no contact kind; "
       "nothing registered\".",
       {
           KT_KIND(EVENT_PHYSICS_CONTACT_BEGIN, "two shapes start touching",
                   "the contact (`kt.PhysicsContact`)", "true lets the bodies collide; false ignores the contact"),
           KT_KIND(EVENT_PHYSICS_CONTACT_PRESOLVE, "each step while they touch, before solving",
                   "the contact, the solve (`kt.PhysicsContactPreSolve`)",
                   "true solves the contact this step; false skips it"),
           KT_KIND(EVENT_PHYSICS_CONTACT_POSTSOLVE, "each step while they touch, after solving",
                   "the contact, the solve (`kt.PhysicsContactPostSolve`)", kIgnored),
           KT_KIND(EVENT_PHYSICS_CONTACT_SEPARATE, "the shapes stop touching", "the contact", kIgnored),
       }},
      {"Control event kinds",
       "`kt.Control:registerControlEventHandler(fn, mask)` takes a mask of control event bits (see "
       "Control events under values); each bit i set registers kind 7 + i.",
       {
           KT_KIND(CONTROL_EVENT_BEGIN, "the first control event kind (bit 0, touch down)",
                   "the control (`kt.Ref`), the whole event mask (integer)", kIgnored),
           KT_KIND(CONTROL_EVENT_END, "the last control event kind (bit 8, value changed)",
                   "as above", kIgnored),
       }},
      {"Socket, HTTP and updater hooks",
       "`kt.WebSocket:registerScriptHandler(fn, n)` takes n = kind − 16 (0 open, 1 message, 2 close, 3 "
       "error); `kt.ScrollView` and `kt.TableView` `registerScriptHandler(fn, n)` take n = kind − 21; "
       "`kt.AssetsManager:setDelegate(fn, n)` takes n = kind − 31. These add the offset without a range "
       "check: a number outside the range registers a kind nothing raises. "
       "`kt.XMLHttpRequest:registerScriptHandler(fn)` takes the function alone.",
       {
           KT_KIND(WEBSOCKET_OPEN, "the socket is open", "an empty string", kIgnored),
           KT_KIND(WEBSOCKET_MESSAGE, "a message arrives",
                   "a text message as a string, a binary one as an array of byte values 0 to 255", kIgnored),
           KT_KIND(WEBSOCKET_CLOSE, "the socket is closed", "an empty string", kIgnored),
           KT_KIND(WEBSOCKET_ERROR, "the connection fails", "an empty string", kIgnored),
           KT_KIND(SCROLLVIEW_SCROLL, "the view scrolls",
                   "a `kt.TableView`'s: the view; a plain `kt.ScrollView`'s: an empty string", kIgnored),
           KT_KIND(SCROLLVIEW_ZOOM, "the view zooms (a `kt.TableView` raises none)", "an empty string", kIgnored),
           KT_KIND(TABLECELL_TOUCHED, "a cell is touched", "the view, the cell (`kt.TableViewCell`)", kIgnored),
           KT_KIND(TABLECELL_HIGHLIGHT, "a cell is highlighted", "the view, the cell", kIgnored),
           KT_KIND(TABLECELL_UNHIGHLIGHT, "a cell is no longer highlighted", "the view, the cell", kIgnored),
           KT_KIND(TABLECELL_WILL_RECYCLE, "a cell is about to be reused", "the view, the cell", kIgnored),
           KT_KIND(TABLECELL_SIZE_FOR_INDEX, "the view asks a cell's size", "the view, the index (number)",
                   "the cell's width and height (two numbers)"),
           KT_KIND(TABLECELL_AT_INDEX, "the view asks for the cell at an index", "the view, the index",
                   "the cell (`kt.TableViewCell`)"),
           KT_KIND(TABLEVIEW_NUMS_OF_CELLS, "the view asks how many cells it has", "the view",
                   "the count (integer)"),
           KT_KIND(XMLHTTPREQUEST_READY, "the request completes or fails", "an empty string", kIgnored),
           KT_KIND(ASSETSMANAGER_PROGRESS, "the package download progresses", "the percent (integer)", kIgnored),
           KT_KIND(ASSETSMANAGER_SUCCESS, "the package is downloaded and unpacked", "nothing", kIgnored),
           KT_KIND(ASSETSMANAGER_ERROR, "the update fails", "the error code (see Updater error codes)",
                   kIgnored),
       }},
      {"Other kinds",
       "Kinds the studio, skeleton and widget bindings register themselves; scripts do not pass them.",
       {
           KT_KIND(ARMATURE_EVENT, "an armature's movement, frame or loading event",
                   "the armature or bone and the event's values", kIgnored),
           KT_KIND(EVENT_SPINE_ANIMATION_START,
                   "`sp.SkeletonAnimation:registerSpineEventHandler(fn, n)` with n = kind − 64 (0 start, 1 "
                   "end, 2 complete, 3 event); another n logs \"registerSpineEventHandler: no Spine event "
                   "type N, nothing registered\"",
                   "one table {type = \"start\", \"end\", \"complete\" or \"event\", trackIndex, animation, loopCount}, "
                   "with eventData = {name, intValue, floatValue, stringValue} for an event", kIgnored),
           KT_KIND(EVENT_CUSTOM_BEGAN, "the first of the numbers an object hands out to its own callbacks "
                                       "(widget listeners, web view, console commands)",
                   "as the callback's entry says", kIgnored),
       }},
  };
  // Returns a reference to the static, so callers share one vector and must not modify it; it
  // lives until static destruction.
  return tables;
}

// Unlike the handler table, the node-event rows are generated by a loop, so the list is built by a
// lambda rather than a single braced initializer.
const std::vector<LuaCodeTable>& luaScriptValueTables() {
  // The lambda runs only during the one-time initialization of the static; its returned vector
  // becomes the stored object.
  static const std::vector<LuaCodeTable> tables = [] {
    // Tables appear in the order they are pushed below, starting with node events.
    std::vector<LuaCodeTable> t;
    // Starts with no rows; the loop below fills codes before the table is copied into t.
    LuaCodeTable node{"Node events",
                      "The string a node's `registerScriptHandler` function receives.", {}};
    // Stops at the first action for which nodeEventName returns null, so the row count matches
    // however many names LuaEngine provides. If it returns null for 0, the table is empty. Each
    // name is wrapped in double quotes, so a name N shows as "N". The text is chosen by index: 0
    // to 3 have their own sentence, and every index from 4 up gets the cleanup sentence. With six
    // names, rows 4 and 5 would read the same.
    for (int action = 0; LuaEngine::nodeEventName(action); ++action)
      node.codes.push_back({std::string("\"") + LuaEngine::nodeEventName(action) + "\"", action,
                            action == 0   ? "the node entered the running scene"
                            : action == 1 ? "the node left it"
                            : action == 2 ? "the scene's entering transition finished"
                            : action == 3 ? "the scene's leaving transition started"
                                          : "the node is cleaned up (removed with cleanup)",
                            nullptr, nullptr});
    // Pushed as a copy, after the loop, so the complete row list goes in.
    t.push_back(node);
    using Touch = ui::Widget::TouchEventType;
    // KT_VALUE leaves the two handler columns null, which marks these as plain value rows rather
    // than hook rows.
    t.push_back({"Widget touch types",
                 "The second argument of a `ktui.Widget:addTouchEventListener` function (the first is the widget).",
                 {KT_VALUE(Touch, BEGAN, "the touch began on the widget"), KT_VALUE(Touch, MOVED, "it moved"),
                  KT_VALUE(Touch, ENDED, "it ended (a tap when still inside)"),
                  KT_VALUE(Touch, CANCELED, "it was cancelled or ended outside")}});
    using Check = ui::CheckBox::EventType;
    // Only CheckBox::EventType is read. The text's claim that radio buttons share the numbers is
    // not checked, so if RadioButton's enumeration diverges, this table will not show it.
    t.push_back({"Check box and radio button events",
                 "The second argument of `ktui.CheckBox:addEventListener` and `ktui.RadioButton:addEventListener` "
                 "functions (the radio button's values are the same).",
                 {KT_VALUE(Check, SELECTED, "selected"), KT_VALUE(Check, UNSELECTED, "unselected")}});
    using Group = ui::RadioButtonGroup::EventType;
    // A single row; the text explains the listener's three arguments, of which this value is the
    // third.
    t.push_back({"Radio button group events",
                 "`ktui.RadioButtonGroup:addEventListener` functions receive the button, its index and this.",
                 {KT_VALUE(Group, SELECT_CHANGED, "another button was selected")}});
    using Slider = ui::Slider::EventType;
    // Four rows in the enumeration's own order; the numbers are whatever Slider::EventType
    // assigns.
    t.push_back({"Slider events", "The second argument of a `ktui.Slider:addEventListener` function.",
                 {KT_VALUE(Slider, ON_PERCENTAGE_CHANGED, "the percent changed"),
                  KT_VALUE(Slider, ON_SLIDEBALL_DOWN, "the ball was pressed"),
                  KT_VALUE(Slider, ON_SLIDEBALL_UP, "the ball was released"),
                  KT_VALUE(Slider, ON_SLIDEBALL_CANCEL, "the press was cancelled")}});
    using Text = ui::TextField::EventType;
    // Numbers come from TextField::EventType, listed in declaration order.
    t.push_back({"Text field events", "The second argument of a `ktui.TextField:addEventListener` function.",
                 {KT_VALUE(Text, ATTACH_WITH_IME, "the keyboard opened for the field"),
                  KT_VALUE(Text, DETACH_WITH_IME, "it closed"), KT_VALUE(Text, INSERT_TEXT, "text was typed"),
                  KT_VALUE(Text, DELETE_BACKWARD, "a character was deleted")}});
    using Scroll = ui::ScrollView::EventType;
    // Shared by two listener entry points, both of which pass ScrollView::EventType values; it
    // lists ten enumerators.
    t.push_back({"Scroll view events",
                 "The second argument of `ktui.ScrollView:addEventListener` and "
                 "`ktui.ListView:addScrollViewEventListener` functions.",
                 {KT_VALUE(Scroll, SCROLL_TO_TOP, "scrolled to the top edge"),
                  KT_VALUE(Scroll, SCROLL_TO_BOTTOM, "to the bottom edge"),
                  KT_VALUE(Scroll, SCROLL_TO_LEFT, "to the left edge"),
                  KT_VALUE(Scroll, SCROLL_TO_RIGHT, "to the right edge"),
                  KT_VALUE(Scroll, SCROLLING, "the content moves"),
                  KT_VALUE(Scroll, BOUNCE_TOP, "bounced at the top"),
                  KT_VALUE(Scroll, BOUNCE_BOTTOM, "at the bottom"), KT_VALUE(Scroll, BOUNCE_LEFT, "at the left"),
                  KT_VALUE(Scroll, BOUNCE_RIGHT, "at the right"),
                  KT_VALUE(Scroll, CONTAINER_MOVED, "the inner container moved")}});
    using List = ui::ListView::EventType;
    // Two rows: press start and the release that makes the selection.
    t.push_back({"List view events", "The second argument of a `ktui.ListView:addEventListener` function.",
                 {KT_VALUE(List, ON_SELECTED_ITEM_START, "an item was pressed"),
                  KT_VALUE(List, ON_SELECTED_ITEM_END, "it was released: the selection")}});
    using Page = ui::PageView::EventType;
    // One row, TURNING.
    t.push_back({"Page view events", "The second argument of a `ktui.PageView:addEventListener` function.",
                 {KT_VALUE(Page, TURNING, "the view turned to another page")}});
    // These rows are written out by hand: the names are quoted string literals, and the numbers 0
    // to 3 are literals tied to no enumeration. A change in the edit box code must be copied here
    // manually.
    t.push_back({"Edit box events",
                 "The first argument of a `ktui.EditBox:registerScriptEditBoxHandler` function; the second is "
                 "the box.",
                 {{"\"began\"", 0, "editing began", nullptr, nullptr},
                  {"\"changed\"", 1, "the text changed", nullptr, nullptr},
                  {"\"ended\"", 2, "editing ended", nullptr, nullptr},
                  {"\"return\"", 3, "right after \"ended\", each time editing ends", nullptr, nullptr}}});
    using Dir = ui::ScrollDirection;
    // Rows are listed as NONE, VERTICAL, HORIZONTAL, BOTH. The extension table below lists
    // HORIZONTAL before VERTICAL, and each takes its numbers from its own enumeration.
    t.push_back({"Scroll directions",
                 "What `ktui.ScrollView:setDirection` takes and `getDirection` answers (list and page views "
                 "too).",
                 {KT_VALUE(Dir, NONE, "does not scroll"), KT_VALUE(Dir, VERTICAL, "up and down"),
                  KT_VALUE(Dir, HORIZONTAL, "left and right"), KT_VALUE(Dir, BOTH, "both ways")}});
    using ExtDir = extension::ScrollView::Direction;
    // Kept separate from the ui table because kt.ScrollView and kt.TableView take
    // extension::ScrollView::Direction, not ui::ScrollDirection.
    t.push_back({"Extension scroll directions",
                 "What `kt.ScrollView:setDirection` takes (the extension view, and `kt.TableView`): other "
                 "numbers than `ktui.ScrollView`'s.",
                 {KT_VALUE(ExtDir, NONE, "does not scroll"), KT_VALUE(ExtDir, HORIZONTAL, "left and right"),
                  KT_VALUE(ExtDir, VERTICAL, "up and down"), KT_VALUE(ExtDir, BOTH, "both ways")}});
    using LayoutType = ui::Layout::Type;
    // Four values from Layout::Type.
    t.push_back({"Layout types", "What `ktui.Layout:setLayoutType` takes.",
                 {KT_VALUE(LayoutType, ABSOLUTE, "children keep their positions"),
                  KT_VALUE(LayoutType, VERTICAL, "children in a column, top down"),
                  KT_VALUE(LayoutType, HORIZONTAL, "children in a row, left to right"),
                  KT_VALUE(LayoutType, RELATIVE, "children placed by their relative layout parameters")}});
    using Background = ui::Layout::BackGroundColorType;
    // The SOLID and GRADIENT rows name the setBackGroundColor overload each type pairs with.
    t.push_back({"Layout background types", "What `ktui.Layout:setBackGroundColorType` takes.",
                 {KT_VALUE(Background, NONE, "no background colour"),
                  KT_VALUE(Background, SOLID, "one colour (`setBackGroundColor(Color3B)`)"),
                  KT_VALUE(Background, GRADIENT, "a gradient (`setBackGroundColor(start, end)`)")}});
    using Video = experimental::ui::VideoPlayer::EventType;
    // Values from the experimental VideoPlayer::EventType.
    t.push_back({"Video player events", "The second argument of a `ktexp.VideoPlayer:addEventListener` function.",
                 {KT_VALUE(Video, PLAYING, "playing"), KT_VALUE(Video, PAUSED, "paused"),
                  KT_VALUE(Video, STOPPED, "stopped"), KT_VALUE(Video, FINISHED, "played to the end")}});
    using Audio = experimental::AudioEngine;
    // The INVALID_AUDIO_ID row is built by hand from the AudioEngine constant, with its name given
    // as a plain literal. The state rows use KT_VALUE, which needs each state to be reachable as a
    // member name of AudioEngine.
    t.push_back({"Audio states",
                 "What `ktexp.AudioEngine:getState(id)` answers; `play2d` answers `INVALID_AUDIO_ID` when it "
                 "cannot play.",
                 {{"INVALID_AUDIO_ID", Audio::INVALID_AUDIO_ID, "`play2d` failed: no id was made",
                   nullptr, nullptr},
                  KT_VALUE(Audio, Error, "no sound has this id (it ended or was never made)"),
                  KT_VALUE(Audio, Initializing, "the sound is loading"), KT_VALUE(Audio, Playing, "it plays"),
                  KT_VALUE(Audio, Paused, "it is paused")}});
    using Key = EventKeyboard::KeyCode;
    // Only a subset is listed. KEY_0 and KEY_9, and KEY_A and KEY_Z, stand for ranges. The text "1
    // to 9 follow" and "B to Z follow" is true only while the enumeration numbers those keys
    // consecutively, and nothing here checks that.
    t.push_back({"Key codes",
                 "The key code a keyboard listener's function receives, as the window delivers it: letters "
                 "and digits are their upper-case ASCII codes (`KEY_A` to `KEY_Z`, `KEY_0` to `KEY_9`, the "
                 "keypad digits too), Escape is `KEY_BACK` and the arrows are the d-pad. Other keys send "
                 "nothing.",
                 {KT_VALUE(Key, KEY_BACK, "Escape"), KT_VALUE(Key, KEY_BACKSPACE, "Backspace"),
                  KT_VALUE(Key, KEY_TAB, "Tab"), KT_VALUE(Key, KEY_ENTER, "Return and keypad Enter"),
                  KT_VALUE(Key, KEY_SHIFT, "either Shift"), KT_VALUE(Key, KEY_CTRL, "either Control"),
                  KT_VALUE(Key, KEY_ALT, "either Alt or Meta"), KT_VALUE(Key, KEY_MENU, "Menu"),
                  KT_VALUE(Key, KEY_SPACE, "Space"), KT_VALUE(Key, KEY_0, "0; 1 to 9 follow"),
                  KT_VALUE(Key, KEY_9, "9"), KT_VALUE(Key, KEY_A, "A; B to Z follow"), KT_VALUE(Key, KEY_Z, "Z"),
                  KT_VALUE(Key, KEY_DPAD_LEFT, "Left arrow"), KT_VALUE(Key, KEY_DPAD_RIGHT, "Right arrow"),
                  KT_VALUE(Key, KEY_DPAD_UP, "Up arrow"), KT_VALUE(Key, KEY_DPAD_DOWN, "Down arrow")}});
    using Phase = EventTouch::EventCode;
    // Four touch phases from EventTouch::EventCode.
    t.push_back({"Touch event codes", "What `kt.EventTouch:getEventCode()` answers.",
                 {KT_VALUE(Phase, BEGAN, "began"), KT_VALUE(Phase, MOVED, "moved"),
                  KT_VALUE(Phase, ENDED, "ended"), KT_VALUE(Phase, CANCELLED, "cancelled")}});
    using Contact = PhysicsContact::EventCode;
    // NONE is what getEventCode answers outside any contact callback; each other value names the
    // callback in progress.
    t.push_back({"Physics contact codes", "What `kt.PhysicsContact:getEventCode()` answers.",
                 {KT_VALUE(Contact, NONE, "not in a callback"), KT_VALUE(Contact, BEGIN, "in the begin function"),
                  KT_VALUE(Contact, PRESOLVE, "in the pre-solve function"),
                  KT_VALUE(Contact, POSTSOLVE, "in the post-solve function"),
                  KT_VALUE(Contact, SEPARATE, "in the separate function")}});
    using Ctl = extension::Control::EventType;
    // These values are the mask bits. The handler table maps bit i to kind 7 + i, so a mask with
    // bits 0 and 8 set registers kinds 7 and 15, CONTROL_EVENT_BEGIN and CONTROL_EVENT_END as that
    // table describes them.
    t.push_back({"Control events", "Bits of the mask `kt.Control:registerControlEventHandler` takes.",
                 {KT_VALUE(Ctl, TOUCH_DOWN, "a touch went down"), KT_VALUE(Ctl, DRAG_INSIDE, "it moves inside"),
                  KT_VALUE(Ctl, DRAG_OUTSIDE, "it moves outside"), KT_VALUE(Ctl, DRAG_ENTER, "it came inside"),
                  KT_VALUE(Ctl, DRAG_EXIT, "it went outside"),
                  KT_VALUE(Ctl, TOUCH_UP_INSIDE, "it ended inside: a tap"),
                  KT_VALUE(Ctl, TOUCH_UP_OUTSIDE, "it ended outside"), KT_VALUE(Ctl, TOUCH_CANCEL, "cancelled"),
                  KT_VALUE(Ctl, VALUE_CHANGED, "the control's value changed")}});
    using Socket = network::WebSocket::State;
    // Four states from WebSocket::State.
    t.push_back({"Web socket states", "What `kt.WebSocket:getReadyState()` answers.",
                 {KT_VALUE(Socket, CONNECTING, "connecting"), KT_VALUE(Socket, OPEN, "open"),
                  KT_VALUE(Socket, CLOSING, "closing"), KT_VALUE(Socket, CLOSED, "closed")}});
    using Response = LuaMinXmlHttpRequest::ResponseType;
    // Values come from LuaMinXmlHttpRequest::ResponseType. BLOB and DOCUMENT are described as
    // giving the same string result as STRING.
    t.push_back({"HTTP response types", "The values of `kt.XMLHttpRequest`'s `responseType`.",
                 {KT_VALUE(Response, STRING, "`response` is the body as a string"),
                  KT_VALUE(Response, ARRAY_BUFFER, "an array of byte values, nil until the request is done without error"),
                  KT_VALUE(Response, BLOB, "as for a string"), KT_VALUE(Response, DOCUMENT, "as for a string"),
                  KT_VALUE(Response, JSON, "the body as JSON text, nil until the request is done")}});
    using Updater = extension::AssetsManager::ErrorCode;
    // The code that an AssetsManager error function receives, matching ASSETSMANAGER_ERROR in the
    // handler table.
    t.push_back({"Updater error codes", "What a `kt.AssetsManager` error function receives.",
                 {KT_VALUE(Updater, CREATE_FILE, "a file could not be made"),
                  KT_VALUE(Updater, NETWORK, "the download failed"),
                  KT_VALUE(Updater, NO_NEW_VERSION, "the server has no newer version"),
                  KT_VALUE(Updater, UNCOMPRESS, "the package could not be unpacked")}});
    using Ex = extension::EventAssetsManagerEx::EventCode;
    // Eleven EventAssetsManagerEx codes. Three of them name the getter (getPercent, getAssetId,
    // getMessage) that carries their detail.
    t.push_back({"Downloader events",
                 "What `kt.EventAssetsManagerEx:getEventCode()` answers in a `kt.EventListenerAssetsManagerEx` "
                 "function.",
                 {KT_VALUE(Ex, NO_LOCAL_MANIFEST, "no local manifest"),
                  KT_VALUE(Ex, MANIFEST_DOWNLOAD_ERROR, "the remote manifest could not be downloaded"),
                  KT_VALUE(Ex, MANIFEST_PARSE_ERROR, "it could not be read"),
                  KT_VALUE(Ex, NEW_VERSION_FOUND, "a newer version exists"),
                  KT_VALUE(Ex, ALREADY_UP_TO_DATE, "nothing to download"),
                  KT_VALUE(Ex, UPDATE_PROGRESSION, "progress: see `getPercent`"),
                  KT_VALUE(Ex, ASSET_UPDATED, "one asset arrived: see `getAssetId`"),
                  KT_VALUE(Ex, ASSET_UPDATE_ERROR, "one asset failed: see `getMessage`"),
                  KT_VALUE(Ex, UPDATE_FINISHED, "the update is complete"),
                  KT_VALUE(Ex, UPDATE_FAILED, "some assets failed"),
                  KT_VALUE(Ex, DECOMPRESS_ERROR, "a package could not be unpacked")}});
    // Returned by value from the lambda, so the local vector initializes the static directly or is
    // moved into it.
    return t;
  }();
  // Every call after the first returns this same object without rebuilding it.
  return tables;
}

}  // namespace kite
