// The property value-type table: 286 rows of value kinds with their keyword
// lists, and the keyword-only properties.
#include "lib/codegen/artifacts/property_value_table.h"

#include <algorithm>

namespace korvo::codegen {
namespace {

// alignContent, placeContent
constexpr std::string_view kKeywords0[] = {"baseline",      "center",       "end",           "first baseline",
                                           "flex-end",      "flex-start",   "last baseline", "normal",
                                           "safe center",   "safe end",     "safe start",    "space-around",
                                           "space-between", "space-evenly", "start",         "stretch"};
// alignItems, placeItems
constexpr std::string_view kKeywords1[] = {"anchor-center",  "baseline",    "center",     "end",
                                           "first baseline", "flex-end",    "flex-start", "last baseline",
                                           "normal",         "safe center", "safe end",   "safe start",
                                           "self-end",       "self-start",  "start",      "stretch"};
// alignSelf, placeSelf
constexpr std::string_view kKeywords2[] = {"anchor-center",  "auto",     "baseline",   "center",        "end",
                                           "first baseline", "flex-end", "flex-start", "last baseline", "normal",
                                           "safe center",    "safe end", "safe start", "self-end",      "self-start",
                                           "start",          "stretch"};
// alignmentBaseline
constexpr std::string_view kKeywords3[] = {"alphabetic",   "baseline", "central",         "ideographic",
                                           "mathematical", "middle",   "text-after-edge", "text-before-edge"};
// appearance
constexpr std::string_view kKeywords4[] = {
    "auto", "button",       "checkbox", "listbox",     "menulist", "menulist-button", "meter",
    "none", "progress-bar", "radio",    "searchfield", "textarea", "textfield"};
// baselineSource
constexpr std::string_view kKeywords5[] = {"auto", "first", "last"};
// borderImage
constexpr std::string_view kKeywords6[] = {"none", "repeat", "round", "space", "stretch"};
// boxAlign
constexpr std::string_view kKeywords7[] = {"baseline", "center", "end", "start", "stretch"};
// breakAfter, breakBefore
constexpr std::string_view kKeywords8[] = {"all",        "always",       "auto",   "avoid", "avoid-column",
                                           "avoid-page", "avoid-region", "column", "left",  "page",
                                           "recto",      "region",       "right",  "verso"};
// breakInside
constexpr std::string_view kKeywords9[] = {"auto", "avoid", "avoid-column", "avoid-page", "avoid-region"};
// caret
constexpr std::string_view kKeywords10[] = {"auto", "bar", "block", "currentColor", "underscore"};
// clear
constexpr std::string_view kKeywords11[] = {"both", "inline-end", "inline-start", "left", "none", "right"};
// clipPath
constexpr std::string_view kKeywords12[] = {"fill-box", "margin-box", "none", "stroke-box", "view-box"};
// colorScheme
constexpr std::string_view kKeywords13[] = {"dark", "light", "normal"};
// contain
constexpr std::string_view kKeywords14[] = {"content", "inline-size", "layout", "none",
                                            "paint",   "size",        "strict", "style"};
// containerType
constexpr std::string_view kKeywords15[] = {"inline-size", "normal", "scroll-state", "size"};
// content
constexpr std::string_view kKeywords16[] = {"close-quote", "no-close-quote", "no-open-quote",
                                            "none",        "normal",         "open-quote"};
// cornerBlockEndShape, cornerBlockStartShape, cornerBottomLeftShape, cornerBottomRightShape, cornerBottomShape,
// cornerEndEndShape, cornerEndStartShape, cornerInlineEndShape, cornerInlineStartShape, cornerLeftShape,
// cornerRightShape, cornerShape, cornerStartEndShape, cornerStartStartShape, cornerTopLeftShape, cornerTopRightShape,
// cornerTopShape
constexpr std::string_view kKeywords17[] = {"bevel", "notch", "round", "scoop", "square", "squircle"};
// cursor
constexpr std::string_view kKeywords18[] = {"-moz-grab",
                                            "-moz-zoom-in",
                                            "-moz-zoom-out",
                                            "-webkit-grab",
                                            "-webkit-grabbing",
                                            "-webkit-zoom-in",
                                            "-webkit-zoom-out",
                                            "alias",
                                            "all-scroll",
                                            "auto",
                                            "cell",
                                            "col-resize",
                                            "context-menu",
                                            "copy",
                                            "crosshair",
                                            "default",
                                            "e-resize",
                                            "ew-resize",
                                            "grab",
                                            "grabbing",
                                            "help",
                                            "move",
                                            "n-resize",
                                            "ne-resize",
                                            "nesw-resize",
                                            "no-drop",
                                            "none",
                                            "not-allowed",
                                            "ns-resize",
                                            "nw-resize",
                                            "nwse-resize",
                                            "pointer",
                                            "progress",
                                            "row-resize",
                                            "s-resize",
                                            "se-resize",
                                            "sw-resize",
                                            "text",
                                            "vertical-text",
                                            "w-resize",
                                            "wait",
                                            "zoom-in",
                                            "zoom-out"};
// display
constexpr std::string_view kKeywords19[] = {"-ms-flexbox",
                                            "-ms-grid",
                                            "-ms-inline-flexbox",
                                            "-ms-inline-grid",
                                            "-webkit-flex",
                                            "-webkit-inline-flex",
                                            "block",
                                            "contents",
                                            "flex",
                                            "flow",
                                            "flow-root",
                                            "grid",
                                            "inline",
                                            "inline-block",
                                            "inline-flex",
                                            "inline-grid",
                                            "inline-list-item",
                                            "inline-table",
                                            "list-item",
                                            "none",
                                            "ruby",
                                            "ruby-base",
                                            "ruby-base-container",
                                            "ruby-text",
                                            "ruby-text-container",
                                            "run-in",
                                            "table",
                                            "table-caption",
                                            "table-cell",
                                            "table-column",
                                            "table-column-group",
                                            "table-footer-group",
                                            "table-header-group",
                                            "table-row",
                                            "table-row-group"};
// dominantBaseline
constexpr std::string_view kKeywords20[] = {"alphabetic",   "auto",   "central",     "hanging", "ideographic",
                                            "mathematical", "middle", "text-bottom", "text-top"};
// dynamicRangeLimit
constexpr std::string_view kKeywords21[] = {"constrained", "no-limit", "standard"};
// fieldSizing
constexpr std::string_view kKeywords22[] = {"content", "fixed"};
// flexFlow
constexpr std::string_view kKeywords23[] = {"column",      "column-reverse", "nowrap",      "row",
                                            "row-reverse", "wrap",           "wrap-reverse"};
// float
constexpr std::string_view kKeywords24[] = {"inline-end", "inline-start", "left", "none", "right"};
// font
constexpr std::string_view kKeywords25[] = {"caption", "icon", "menu", "message-box", "small-caption", "status-bar"};
// fontStyle
constexpr std::string_view kKeywords26[] = {"italic", "normal", "oblique"};
// fontSynthesis
constexpr std::string_view kKeywords27[] = {"none", "position", "small-caps", "style", "weight"};
// fontVariantCaps
constexpr std::string_view kKeywords28[] = {"all-petite-caps", "all-small-caps", "normal", "petite-caps",
                                            "small-caps",      "titling-caps",   "unicase"};
// fontVariantEastAsian
constexpr std::string_view kKeywords29[] = {
    "full-width",         "jis04", "jis78",      "jis83",      "jis90", "normal",
    "proportional-width", "ruby",  "simplified", "traditional"};
// fontVariantLigatures
constexpr std::string_view kKeywords30[] = {"common-ligatures",
                                            "contextual",
                                            "discretionary-ligatures",
                                            "historical-ligatures",
                                            "no-common-ligatures",
                                            "no-contextual",
                                            "no-discretionary-ligatures",
                                            "no-historical-ligatures",
                                            "none",
                                            "normal"};
// fontVariantNumeric
constexpr std::string_view kKeywords31[] = {"diagonal-fractions", "lining-nums",       "normal",
                                            "oldstyle-nums",      "ordinal",           "proportional-nums",
                                            "slashed-zero",       "stacked-fractions", "tabular-nums"};
// gridAutoFlow
constexpr std::string_view kKeywords32[] = {"column", "dense", "row"};
// hangingPunctuation
constexpr std::string_view kKeywords33[] = {"allow-end", "first", "force-end", "last", "none"};
// hyphens
constexpr std::string_view kKeywords34[] = {"auto", "manual", "none"};
// imageRendering
constexpr std::string_view kKeywords35[] = {
    "-moz-crisp-edges", "-webkit-optimize-contrast", "auto", "crisp-edges", "pixelated", "smooth"};
// imeMode
constexpr std::string_view kKeywords36[] = {"active", "auto", "disabled", "inactive", "normal"};
// justifyContent
constexpr std::string_view kKeywords37[] = {"center",       "end",           "flex-end",     "flex-start", "left",
                                            "normal",       "right",         "safe center",  "safe end",   "safe start",
                                            "space-around", "space-between", "space-evenly", "start",      "stretch"};
// justifyItems
constexpr std::string_view kKeywords38[] = {
    "anchor-center", "baseline", "center",     "end",    "first baseline", "flex-end",    "flex-start",
    "last baseline", "left",     "legacy",     "normal", "right",          "safe center", "safe end",
    "safe start",    "self-end", "self-start", "start",  "stretch"};
// justifySelf
constexpr std::string_view kKeywords39[] = {
    "anchor-center", "auto",          "baseline",   "center", "end",    "first baseline", "flex-end",
    "flex-start",    "last baseline", "left",       "normal", "right",  "safe center",    "safe end",
    "safe start",    "self-end",      "self-start", "start",  "stretch"};
// lineBreak
constexpr std::string_view kKeywords40[] = {"anywhere", "auto", "loose", "normal", "strict"};
// listStyleImage, listStyleType
constexpr std::string_view kKeywords41[] = {"none"};
// listStylePosition
constexpr std::string_view kKeywords42[] = {"inside", "outside"};
// maskBorder
constexpr std::string_view kKeywords43[] = {"alpha", "luminance", "none", "repeat", "round", "space", "stretch"};
// mixBlendMode
constexpr std::string_view kKeywords44[] = {"color",      "color-burn", "color-dodge", "darken",      "difference",
                                            "exclusion",  "hard-light", "hue",         "lighten",     "luminosity",
                                            "multiply",   "normal",     "overlay",     "plus-darker", "plus-lighter",
                                            "saturation", "screen",     "soft-light"};
// objectFit
constexpr std::string_view kKeywords45[] = {"contain", "cover", "fill", "none", "scale-down"};
// outlineStyle
constexpr std::string_view kKeywords46[] = {"auto",  "dashed", "dotted", "double", "groove",
                                            "inset", "none",   "outset", "ridge",  "solid"};
// pageBreakAfter, pageBreakBefore
constexpr std::string_view kKeywords47[] = {"always", "auto", "avoid", "left", "recto", "right", "verso"};
// pointerEvents
constexpr std::string_view kKeywords48[] = {"all",    "auto",    "fill",        "none",           "painted",
                                            "stroke", "visible", "visibleFill", "visiblePainted", "visibleStroke"};
// position
constexpr std::string_view kKeywords49[] = {"-webkit-sticky", "absolute", "fixed", "relative", "static", "sticky"};
// positionTryOrder
constexpr std::string_view kKeywords50[] = {"most-block-size", "most-height", "most-inline-size", "most-width",
                                            "normal"};
// resize
constexpr std::string_view kKeywords51[] = {"block", "both", "horizontal", "inline", "none", "vertical"};
// scrollSnapAlign
constexpr std::string_view kKeywords52[] = {"center", "end", "none", "start"};
// scrollSnapStop
constexpr std::string_view kKeywords53[] = {"always", "normal"};
// scrollSnapType
constexpr std::string_view kKeywords54[] = {"block", "both", "inline", "none", "x", "y"};
// scrollbarGutter
constexpr std::string_view kKeywords55[] = {"auto", "stable", "stable both-edges"};
// scrollbarWidth
constexpr std::string_view kKeywords56[] = {"auto", "none", "thin"};
// shapeOutside
constexpr std::string_view kKeywords57[] = {"border-box", "content-box", "margin-box", "none", "padding-box"};
// speakAs
constexpr std::string_view kKeywords58[] = {"digits", "literal-punctuation", "no-punctuation", "normal", "spell-out"};
// strokeLinejoin
constexpr std::string_view kKeywords59[] = {"arcs", "bevel", "miter", "miter-clip", "round"};
// tableLayout
constexpr std::string_view kKeywords60[] = {"auto", "fixed"};
// textAlign
constexpr std::string_view kKeywords61[] = {
    "-khtml-center",  "-khtml-left",  "-khtml-right",         "-moz-center",   "-moz-left", "-moz-right",
    "-webkit-center", "-webkit-left", "-webkit-match-parent", "-webkit-right", "center",    "end",
    "justify",        "left",         "match-parent",         "right",         "start"};
// textAlignLast
constexpr std::string_view kKeywords62[] = {"auto", "center", "end", "justify", "left", "right", "start"};
// textAutospace
constexpr std::string_view kKeywords63[] = {"auto",         "ideograph-alpha", "ideograph-numeric", "insert",
                                            "no-autospace", "normal",          "punctuation",       "replace"};
// textBox
constexpr std::string_view kKeywords64[] = {"auto",   "cap",  "ex",        "ideographic", "ideographic-ink", "none",
                                            "normal", "text", "trim-both", "trim-end",    "trim-start"};
// textBoxEdge
constexpr std::string_view kKeywords65[] = {"auto", "cap", "ex", "ideographic", "ideographic-ink", "text"};
// textDecorationLine
constexpr std::string_view kKeywords66[] = {"blink",    "grammar-error",  "line-through", "none",
                                            "overline", "spelling-error", "underline"};
// textDecorationSkip
constexpr std::string_view kKeywords67[] = {"box-decoration", "edges",  "leading-spaces", "none",
                                            "objects",        "spaces", "trailing-spaces"};
// textDecorationSkipInk
constexpr std::string_view kKeywords68[] = {"all", "auto", "none"};
// textDecorationStyle
constexpr std::string_view kKeywords69[] = {"dashed", "dotted", "double", "solid", "wavy"};
// textEmphasis
constexpr std::string_view kKeywords70[] = {"circle", "currentColor", "dot",    "double-circle", "filled",
                                            "none",   "open",         "sesame", "triangle"};
// textEmphasisPosition
constexpr std::string_view kKeywords71[] = {"auto", "over", "under"};
// textEmphasisStyle
constexpr std::string_view kKeywords72[] = {"circle", "dot",  "double-circle", "filled",
                                            "none",   "open", "sesame",        "triangle"};
// textJustify
constexpr std::string_view kKeywords73[] = {"auto", "distribute", "inter-character", "inter-word", "none"};
// textOrientation
constexpr std::string_view kKeywords74[] = {"mixed", "sideways", "sideways-right", "upright"};
// textOverflow
constexpr std::string_view kKeywords75[] = {"clip", "ellipsis"};
// textRendering
constexpr std::string_view kKeywords76[] = {"auto", "geometricPrecision", "optimizeLegibility", "optimizeSpeed"};
// textTransform
constexpr std::string_view kKeywords77[] = {"capitalize", "full-size-kana", "full-width", "lowercase",
                                            "math-auto",  "none",           "uppercase"};
// textUnderlinePosition
constexpr std::string_view kKeywords78[] = {"auto", "from-font", "left", "right", "under"};
// textWrap
constexpr std::string_view kKeywords79[] = {"auto", "balance", "nowrap", "pretty", "stable", "wrap"};
// textWrapMode
constexpr std::string_view kKeywords80[] = {"nowrap", "wrap"};
// textWrapStyle
constexpr std::string_view kKeywords81[] = {"auto", "balance", "pretty", "stable"};
// touchAction
constexpr std::string_view kKeywords82[] = {
    "-ms-manipulation", "-ms-none", "-ms-pan-x", "-ms-pan-y", "-ms-pinch-zoom", "auto",  "manipulation", "none",
    "pan-down",         "pan-left", "pan-right", "pan-up",    "pan-x",          "pan-y", "pinch-zoom"};
// transformBox
constexpr std::string_view kKeywords83[] = {"border-box", "content-box", "fill-box", "stroke-box", "view-box"};
// transitionBehavior
constexpr std::string_view kKeywords84[] = {"allow-discrete", "normal"};
// transitionProperty
constexpr std::string_view kKeywords85[] = {"all", "none"};
// unicodeBidi
constexpr std::string_view kKeywords86[] = {"-moz-isolate",
                                            "-moz-isolate-override",
                                            "-moz-plaintext",
                                            "-webkit-isolate",
                                            "-webkit-isolate-override",
                                            "-webkit-plaintext",
                                            "bidi-override",
                                            "embed",
                                            "isolate",
                                            "isolate-override",
                                            "normal",
                                            "plaintext"};
// userSelect
constexpr std::string_view kKeywords87[] = {"-moz-none", "all", "auto", "none", "text"};
// vectorEffect
constexpr std::string_view kKeywords88[] = {"fixed-position", "non-rotation", "non-scaling-size", "non-scaling-stroke",
                                            "none"};
// verticalAlign
constexpr std::string_view kKeywords89[] = {"baseline", "bottom",      "middle",   "sub",
                                            "super",    "text-bottom", "text-top", "top"};
// whiteSpace
constexpr std::string_view kKeywords90[] = {
    "-moz-pre-wrap", "break-spaces", "collapse", "normal",          "nowrap",          "pre",
    "pre-line",      "pre-wrap",     "preserve", "preserve-breaks", "preserve-spaces", "wrap"};
// whiteSpaceCollapse
constexpr std::string_view kKeywords91[] = {"break-spaces", "collapse", "preserve", "preserve-breaks",
                                            "preserve-spaces"};
// wordBreak
constexpr std::string_view kKeywords92[] = {"auto-phrase", "break-all", "break-word", "keep-all", "normal"};
// wordWrap
constexpr std::string_view kKeywords93[] = {"break-word", "normal"};
// writingMode
constexpr std::string_view kKeywords94[] = {"horizontal-tb", "sideways-lr", "sideways-rl", "vertical-lr",
                                            "vertical-rl"};
// Keywords of the kLineStyle rows, which carry an empty list themselves and get this one through
// shared_keywords. An edit here changes twelve rows at once, the border styles and
// columnRuleStyle. outlineStyle is not among them: it has its own list, kKeywords46, which offers
// auto and has no hidden.
constexpr std::string_view kShared11[] = {"dashed", "dotted", "double", "groove", "hidden",
                                          "inset",  "none",   "outset", "ridge",  "solid"};
// Keywords of backgroundRepeat and maskRepeat. The list holds single keywords, while CSS also
// accepts pairs such as "repeat space" and comma-separated layers. That is why is_closed_row does
// not count this kind as closed, although its keywords are known.
constexpr std::string_view kShared12[] = {"no-repeat", "repeat", "repeat-x", "repeat-y", "round", "space"};
// Keywords shared by fontStretch and fontWidth, which therefore cannot drift apart. CSS also takes
// percentages for the stretch of a font, so these nine names are not the whole range of values,
// and is_closed_row answers false for both rows.
constexpr std::string_view kShared13[] = {"condensed",      "expanded",        "extra-condensed",
                                          "extra-expanded", "normal",          "semi-condensed",
                                          "semi-expanded",  "ultra-condensed", "ultra-expanded"};
// Keywords of overflow, overflowX and overflowY. It has the five entries of kShared15 and two
// more, overlay and the -moz- prefixed one. A keyword meant for both groups has to be added to
// both lists, because neither is built from the other.
constexpr std::string_view kShared14[] = {
    "-moz-hidden-unscrollable", "auto", "clip", "hidden", "overlay", "scroll", "visible"};
// Keywords of overflowBlock and overflowInline, the flow-relative forms. They have a kind of their
// own only because this list is shorter than kShared14: overlay and the prefixed keyword are not
// offered for them.
constexpr std::string_view kShared15[] = {"auto", "clip", "hidden", "scroll", "visible"};
// Keywords of overscrollBehavior and its X and Y forms. The three rows share the list but not the
// open flag: the shorthand is open, since it can take two keywords, and the single axes are
// closed.
constexpr std::string_view kShared16[] = {"auto", "contain", "none"};

// A row gives the kind, the open flag, the row's own keywords and the property name. Rows must
// stay in ascending byte order of the name, since strict_property_value_type searches by halves;
// capitals sort before small letters, so alignSelf stands before alignmentBaseline and
// scrollSnapType before scrollbarGutter. A misplaced row may not be found at all. Only kKeywords
// rows carry a list; the others leave it empty and get their values from shared_keywords or
// fixed_kind_type. Several rows may name one list, as breakAfter and breakBefore do, and then
// change together.
constexpr PropertyValueRow kRows[] = {
    {PropertyValueKind::kColor, false, {}, "accentColor"},
    {PropertyValueKind::kKeywords, true, kKeywords0, "alignContent"},
    {PropertyValueKind::kKeywords, true, kKeywords1, "alignItems"},
    {PropertyValueKind::kKeywords, true, kKeywords2, "alignSelf"},
    {PropertyValueKind::kKeywords, false, kKeywords3, "alignmentBaseline"},
    {PropertyValueKind::kKeywords, false, kKeywords4, "appearance"},
    {PropertyValueKind::kColor, false, {}, "backgroundColor"},
    {PropertyValueKind::kPosition, false, {}, "backgroundPosition"},
    {PropertyValueKind::kRepeatStyle, false, {}, "backgroundRepeat"},
    {PropertyValueKind::kBackgroundSize, false, {}, "backgroundSize"},
    {PropertyValueKind::kLength, false, {}, "baselineShift"},
    {PropertyValueKind::kKeywords, true, kKeywords5, "baselineSource"},
    {PropertyValueKind::kLength, false, {}, "blockSize"},
    {PropertyValueKind::kColor, false, {}, "borderBlockColor"},
    {PropertyValueKind::kColor, false, {}, "borderBlockEndColor"},
    {PropertyValueKind::kLineStyle, false, {}, "borderBlockEndStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderBlockEndWidth"},
    {PropertyValueKind::kColor, false, {}, "borderBlockStartColor"},
    {PropertyValueKind::kLineStyle, false, {}, "borderBlockStartStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderBlockStartWidth"},
    {PropertyValueKind::kLineStyle, true, {}, "borderBlockStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderBlockWidth"},
    {PropertyValueKind::kColor, false, {}, "borderBottomColor"},
    {PropertyValueKind::kLength, false, {}, "borderBottomLeftRadius"},
    {PropertyValueKind::kLength, false, {}, "borderBottomRightRadius"},
    {PropertyValueKind::kLineStyle, false, {}, "borderBottomStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderBottomWidth"},
    {PropertyValueKind::kColor, false, {}, "borderColor"},
    {PropertyValueKind::kLength, false, {}, "borderEndEndRadius"},
    {PropertyValueKind::kLength, false, {}, "borderEndStartRadius"},
    {PropertyValueKind::kKeywords, true, kKeywords6, "borderImage"},
    {PropertyValueKind::kLength, false, {}, "borderImageWidth"},
    {PropertyValueKind::kColor, false, {}, "borderInlineColor"},
    {PropertyValueKind::kColor, false, {}, "borderInlineEndColor"},
    {PropertyValueKind::kLineStyle, false, {}, "borderInlineEndStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderInlineEndWidth"},
    {PropertyValueKind::kColor, false, {}, "borderInlineStartColor"},
    {PropertyValueKind::kLineStyle, false, {}, "borderInlineStartStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderInlineStartWidth"},
    {PropertyValueKind::kLineStyle, true, {}, "borderInlineStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderInlineWidth"},
    {PropertyValueKind::kColor, false, {}, "borderLeftColor"},
    {PropertyValueKind::kLineStyle, false, {}, "borderLeftStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderLeftWidth"},
    {PropertyValueKind::kLength, false, {}, "borderRadius"},
    {PropertyValueKind::kColor, false, {}, "borderRightColor"},
    {PropertyValueKind::kLineStyle, false, {}, "borderRightStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderRightWidth"},
    {PropertyValueKind::kLength, false, {}, "borderSpacing"},
    {PropertyValueKind::kLength, false, {}, "borderStartEndRadius"},
    {PropertyValueKind::kLength, false, {}, "borderStartStartRadius"},
    {PropertyValueKind::kLineStyle, true, {}, "borderStyle"},
    {PropertyValueKind::kColor, false, {}, "borderTopColor"},
    {PropertyValueKind::kLength, false, {}, "borderTopLeftRadius"},
    {PropertyValueKind::kLength, false, {}, "borderTopRightRadius"},
    {PropertyValueKind::kLineStyle, false, {}, "borderTopStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "borderTopWidth"},
    {PropertyValueKind::kLineWidth, false, {}, "borderWidth"},
    {PropertyValueKind::kLength, false, {}, "bottom"},
    {PropertyValueKind::kKeywords, false, kKeywords7, "boxAlign"},
    {PropertyValueKind::kKeywords, false, kKeywords8, "breakAfter"},
    {PropertyValueKind::kKeywords, false, kKeywords8, "breakBefore"},
    {PropertyValueKind::kKeywords, false, kKeywords9, "breakInside"},
    {PropertyValueKind::kKeywords, true, kKeywords10, "caret"},
    {PropertyValueKind::kColor, false, {}, "caretColor"},
    {PropertyValueKind::kKeywords, false, kKeywords11, "clear"},
    {PropertyValueKind::kKeywords, true, kKeywords12, "clipPath"},
    {PropertyValueKind::kColor, false, {}, "color"},
    {PropertyValueKind::kKeywords, true, kKeywords13, "colorScheme"},
    {PropertyValueKind::kLength, false, {}, "columnGap"},
    {PropertyValueKind::kColor, false, {}, "columnRuleColor"},
    {PropertyValueKind::kLineStyle, true, {}, "columnRuleStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "columnRuleWidth"},
    {PropertyValueKind::kLength, false, {}, "columnWidth"},
    {PropertyValueKind::kKeywords, true, kKeywords14, "contain"},
    {PropertyValueKind::kLength, false, {}, "containIntrinsicBlockSize"},
    {PropertyValueKind::kLength, false, {}, "containIntrinsicHeight"},
    {PropertyValueKind::kLength, false, {}, "containIntrinsicInlineSize"},
    {PropertyValueKind::kLength, false, {}, "containIntrinsicSize"},
    {PropertyValueKind::kLength, false, {}, "containIntrinsicWidth"},
    {PropertyValueKind::kKeywords, true, kKeywords15, "containerType"},
    {PropertyValueKind::kKeywords, true, kKeywords16, "content"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerBlockEndShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerBlockStartShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerBottomLeftShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerBottomRightShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerBottomShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerEndEndShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerEndStartShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerInlineEndShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerInlineStartShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerLeftShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerRightShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerStartEndShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerStartStartShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerTopLeftShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerTopRightShape"},
    {PropertyValueKind::kKeywords, true, kKeywords17, "cornerTopShape"},
    {PropertyValueKind::kKeywords, true, kKeywords18, "cursor"},
    {PropertyValueKind::kKeywords, true, kKeywords19, "display"},
    {PropertyValueKind::kKeywords, false, kKeywords20, "dominantBaseline"},
    {PropertyValueKind::kKeywords, true, kKeywords21, "dynamicRangeLimit"},
    {PropertyValueKind::kKeywords, false, kKeywords22, "fieldSizing"},
    {PropertyValueKind::kLength, false, {}, "flexBasis"},
    {PropertyValueKind::kKeywords, true, kKeywords23, "flexFlow"},
    {PropertyValueKind::kNumeric, false, {}, "flexGrow"},
    {PropertyValueKind::kNumeric, false, {}, "flexShrink"},
    {PropertyValueKind::kKeywords, false, kKeywords24, "float"},
    {PropertyValueKind::kColor, false, {}, "floodColor"},
    {PropertyValueKind::kKeywords, true, kKeywords25, "font"},
    {PropertyValueKind::kFontFamily, false, {}, "fontFamily"},
    {PropertyValueKind::kFontSize, false, {}, "fontSize"},
    {PropertyValueKind::kLength, false, {}, "fontSizeAdjust"},
    {PropertyValueKind::kFontStretch, false, {}, "fontStretch"},
    {PropertyValueKind::kKeywords, true, kKeywords26, "fontStyle"},
    {PropertyValueKind::kKeywords, true, kKeywords27, "fontSynthesis"},
    {PropertyValueKind::kKeywords, false, kKeywords28, "fontVariantCaps"},
    {PropertyValueKind::kKeywords, true, kKeywords29, "fontVariantEastAsian"},
    {PropertyValueKind::kKeywords, true, kKeywords30, "fontVariantLigatures"},
    {PropertyValueKind::kKeywords, true, kKeywords31, "fontVariantNumeric"},
    {PropertyValueKind::kFontWeight, false, {}, "fontWeight"},
    {PropertyValueKind::kFontStretch, false, {}, "fontWidth"},
    {PropertyValueKind::kLength, false, {}, "gap"},
    {PropertyValueKind::kKeywords, true, kKeywords32, "gridAutoFlow"},
    {PropertyValueKind::kLength, false, {}, "gridColumnGap"},
    {PropertyValueKind::kLength, false, {}, "gridGap"},
    {PropertyValueKind::kLength, false, {}, "gridRowGap"},
    {PropertyValueKind::kKeywords, true, kKeywords33, "hangingPunctuation"},
    {PropertyValueKind::kLength, false, {}, "height"},
    {PropertyValueKind::kKeywords, false, kKeywords34, "hyphens"},
    {PropertyValueKind::kKeywords, false, kKeywords35, "imageRendering"},
    {PropertyValueKind::kKeywords, false, kKeywords36, "imeMode"},
    {PropertyValueKind::kLength, false, {}, "inlineSize"},
    {PropertyValueKind::kLength, false, {}, "inset"},
    {PropertyValueKind::kKeywords, true, kKeywords37, "justifyContent"},
    {PropertyValueKind::kKeywords, true, kKeywords38, "justifyItems"},
    {PropertyValueKind::kKeywords, true, kKeywords39, "justifySelf"},
    {PropertyValueKind::kLength, false, {}, "left"},
    {PropertyValueKind::kLength, false, {}, "letterSpacing"},
    {PropertyValueKind::kColor, false, {}, "lightingColor"},
    {PropertyValueKind::kKeywords, false, kKeywords40, "lineBreak"},
    {PropertyValueKind::kNumeric, false, {}, "lineHeight"},
    {PropertyValueKind::kLength, false, {}, "lineHeightStep"},
    {PropertyValueKind::kKeywords, true, kKeywords41, "listStyleImage"},
    {PropertyValueKind::kKeywords, false, kKeywords42, "listStylePosition"},
    {PropertyValueKind::kKeywords, true, kKeywords41, "listStyleType"},
    {PropertyValueKind::kLength, false, {}, "margin"},
    {PropertyValueKind::kLength, false, {}, "marginBottom"},
    {PropertyValueKind::kLength, false, {}, "marginLeft"},
    {PropertyValueKind::kLength, false, {}, "marginRight"},
    {PropertyValueKind::kLength, false, {}, "marginTop"},
    {PropertyValueKind::kKeywords, true, kKeywords43, "maskBorder"},
    {PropertyValueKind::kLength, false, {}, "maskBorderWidth"},
    {PropertyValueKind::kPosition, false, {}, "maskPosition"},
    {PropertyValueKind::kRepeatStyle, false, {}, "maskRepeat"},
    {PropertyValueKind::kBackgroundSize, false, {}, "maskSize"},
    {PropertyValueKind::kLength, false, {}, "maxBlockSize"},
    {PropertyValueKind::kLength, false, {}, "maxHeight"},
    {PropertyValueKind::kLength, false, {}, "maxInlineSize"},
    {PropertyValueKind::kLength, false, {}, "maxWidth"},
    {PropertyValueKind::kLength, false, {}, "minBlockSize"},
    {PropertyValueKind::kLength, false, {}, "minHeight"},
    {PropertyValueKind::kLength, false, {}, "minInlineSize"},
    {PropertyValueKind::kLength, false, {}, "minWidth"},
    {PropertyValueKind::kKeywords, false, kKeywords44, "mixBlendMode"},
    {PropertyValueKind::kKeywords, false, kKeywords45, "objectFit"},
    {PropertyValueKind::kPosition, false, {}, "objectPosition"},
    {PropertyValueKind::kPosition, false, {}, "offsetAnchor"},
    {PropertyValueKind::kPosition, false, {}, "offsetPosition"},
    {PropertyValueKind::kNumeric, false, {}, "opacity"},
    {PropertyValueKind::kNumeric, false, {}, "order"},
    {PropertyValueKind::kNumeric, false, {}, "orphans"},
    {PropertyValueKind::kColor, false, {}, "outlineColor"},
    {PropertyValueKind::kLength, false, {}, "outlineOffset"},
    {PropertyValueKind::kKeywords, false, kKeywords46, "outlineStyle"},
    {PropertyValueKind::kLineWidth, false, {}, "outlineWidth"},
    {PropertyValueKind::kOverflow, true, {}, "overflow"},
    {PropertyValueKind::kOverflowShort, false, {}, "overflowBlock"},
    {PropertyValueKind::kLength, false, {}, "overflowClipMargin"},
    {PropertyValueKind::kOverflowShort, false, {}, "overflowInline"},
    {PropertyValueKind::kOverflow, false, {}, "overflowX"},
    {PropertyValueKind::kOverflow, false, {}, "overflowY"},
    {PropertyValueKind::kOverscrollBehavior, true, {}, "overscrollBehavior"},
    {PropertyValueKind::kOverscrollBehavior, false, {}, "overscrollBehaviorX"},
    {PropertyValueKind::kOverscrollBehavior, false, {}, "overscrollBehaviorY"},
    {PropertyValueKind::kLength, false, {}, "padding"},
    {PropertyValueKind::kLength, false, {}, "paddingBottom"},
    {PropertyValueKind::kLength, false, {}, "paddingLeft"},
    {PropertyValueKind::kLength, false, {}, "paddingRight"},
    {PropertyValueKind::kLength, false, {}, "paddingTop"},
    {PropertyValueKind::kKeywords, false, kKeywords47, "pageBreakAfter"},
    {PropertyValueKind::kKeywords, false, kKeywords47, "pageBreakBefore"},
    {PropertyValueKind::kLength, false, {}, "perspective"},
    {PropertyValueKind::kPosition, false, {}, "perspectiveOrigin"},
    {PropertyValueKind::kKeywords, true, kKeywords0, "placeContent"},
    {PropertyValueKind::kKeywords, true, kKeywords1, "placeItems"},
    {PropertyValueKind::kKeywords, true, kKeywords2, "placeSelf"},
    {PropertyValueKind::kKeywords, false, kKeywords48, "pointerEvents"},
    {PropertyValueKind::kKeywords, false, kKeywords49, "position"},
    {PropertyValueKind::kKeywords, false, kKeywords50, "positionTryOrder"},
    {PropertyValueKind::kKeywords, false, kKeywords51, "resize"},
    {PropertyValueKind::kLength, false, {}, "right"},
    {PropertyValueKind::kLength, false, {}, "rowGap"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginBlock"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginBlockEnd"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginBlockStart"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginBottom"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginInline"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginInlineEnd"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginInlineStart"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginLeft"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginRight"},
    {PropertyValueKind::kLength, false, {}, "scrollMarginTop"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingBlock"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingBlockEnd"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingBlockStart"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingBottom"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingInline"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingInlineEnd"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingInlineStart"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingLeft"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingRight"},
    {PropertyValueKind::kLength, false, {}, "scrollPaddingTop"},
    {PropertyValueKind::kKeywords, true, kKeywords52, "scrollSnapAlign"},
    {PropertyValueKind::kPosition, false, {}, "scrollSnapDestination"},
    {PropertyValueKind::kKeywords, false, kKeywords53, "scrollSnapStop"},
    {PropertyValueKind::kKeywords, true, kKeywords54, "scrollSnapType"},
    {PropertyValueKind::kKeywords, true, kKeywords55, "scrollbarGutter"},
    {PropertyValueKind::kKeywords, false, kKeywords56, "scrollbarWidth"},
    {PropertyValueKind::kLength, false, {}, "shapeMargin"},
    {PropertyValueKind::kKeywords, true, kKeywords57, "shapeOutside"},
    {PropertyValueKind::kKeywords, true, kKeywords58, "speakAs"},
    {PropertyValueKind::kColor, false, {}, "stopColor"},
    {PropertyValueKind::kColor, false, {}, "strokeColor"},
    {PropertyValueKind::kKeywords, false, kKeywords59, "strokeLinejoin"},
    {PropertyValueKind::kLength, false, {}, "strokeWidth"},
    {PropertyValueKind::kLength, false, {}, "tabSize"},
    {PropertyValueKind::kKeywords, false, kKeywords60, "tableLayout"},
    {PropertyValueKind::kKeywords, false, kKeywords61, "textAlign"},
    {PropertyValueKind::kKeywords, false, kKeywords62, "textAlignLast"},
    {PropertyValueKind::kKeywords, true, kKeywords63, "textAutospace"},
    {PropertyValueKind::kKeywords, true, kKeywords64, "textBox"},
    {PropertyValueKind::kKeywords, true, kKeywords65, "textBoxEdge"},
    {PropertyValueKind::kColor, false, {}, "textDecorationColor"},
    {PropertyValueKind::kKeywords, true, kKeywords66, "textDecorationLine"},
    {PropertyValueKind::kKeywords, true, kKeywords67, "textDecorationSkip"},
    {PropertyValueKind::kKeywords, false, kKeywords68, "textDecorationSkipInk"},
    {PropertyValueKind::kKeywords, false, kKeywords69, "textDecorationStyle"},
    {PropertyValueKind::kLength, false, {}, "textDecorationThickness"},
    {PropertyValueKind::kKeywords, true, kKeywords70, "textEmphasis"},
    {PropertyValueKind::kColor, false, {}, "textEmphasisColor"},
    {PropertyValueKind::kKeywords, true, kKeywords71, "textEmphasisPosition"},
    {PropertyValueKind::kKeywords, true, kKeywords72, "textEmphasisStyle"},
    {PropertyValueKind::kLength, false, {}, "textIndent"},
    {PropertyValueKind::kKeywords, false, kKeywords73, "textJustify"},
    {PropertyValueKind::kKeywords, false, kKeywords74, "textOrientation"},
    {PropertyValueKind::kKeywords, true, kKeywords75, "textOverflow"},
    {PropertyValueKind::kKeywords, false, kKeywords76, "textRendering"},
    {PropertyValueKind::kLength, false, {}, "textSizeAdjust"},
    {PropertyValueKind::kKeywords, true, kKeywords77, "textTransform"},
    {PropertyValueKind::kLength, false, {}, "textUnderlineOffset"},
    {PropertyValueKind::kKeywords, true, kKeywords78, "textUnderlinePosition"},
    {PropertyValueKind::kKeywords, true, kKeywords79, "textWrap"},
    {PropertyValueKind::kKeywords, false, kKeywords80, "textWrapMode"},
    {PropertyValueKind::kKeywords, false, kKeywords81, "textWrapStyle"},
    {PropertyValueKind::kLength, false, {}, "top"},
    {PropertyValueKind::kKeywords, true, kKeywords82, "touchAction"},
    {PropertyValueKind::kKeywords, false, kKeywords83, "transformBox"},
    {PropertyValueKind::kKeywords, true, kKeywords84, "transitionBehavior"},
    {PropertyValueKind::kKeywords, true, kKeywords85, "transitionProperty"},
    {PropertyValueKind::kKeywords, false, kKeywords86, "unicodeBidi"},
    {PropertyValueKind::kKeywords, false, kKeywords87, "userSelect"},
    {PropertyValueKind::kKeywords, false, kKeywords88, "vectorEffect"},
    {PropertyValueKind::kKeywords, true, kKeywords89, "verticalAlign"},
    {PropertyValueKind::kLength, false, {}, "viewTimelineInset"},
    {PropertyValueKind::kKeywords, true, kKeywords90, "whiteSpace"},
    {PropertyValueKind::kKeywords, false, kKeywords91, "whiteSpaceCollapse"},
    {PropertyValueKind::kNumeric, false, {}, "widows"},
    {PropertyValueKind::kLength, false, {}, "width"},
    {PropertyValueKind::kKeywords, false, kKeywords92, "wordBreak"},
    {PropertyValueKind::kLength, false, {}, "wordSpacing"},
    {PropertyValueKind::kKeywords, false, kKeywords93, "wordWrap"},
    {PropertyValueKind::kKeywords, false, kKeywords94, "writingMode"},
    {PropertyValueKind::kZIndex, false, {}, "zIndex"},
    {PropertyValueKind::kNumeric, false, {}, "zoom"},
};

// Searched by halves in is_keyword_only_property, so it must stay in the same byte order as the
// rows: scrollBehavior before scrollbarWidth. It is kept by hand next to kRows and does not follow
// from it. Some names have no row (all, boxSizing, visibility); some have an open row (display,
// overflow); and some closed rows, such as hyphens and tableLayout, are not listed here. A new
// property therefore needs a decision for each table.
constexpr std::string_view kKeywordOnly[] = {
    "alignContent",
    "alignItems",
    "alignSelf",
    "all",
    "animationComposition",
    "animationDirection",
    "animationFillMode",
    "appearance",
    "backfaceVisibility",
    "backgroundAttachment",
    "backgroundClip",
    "borderBlockEndStyle",
    "borderBlockStartStyle",
    "borderBlockStyle",
    "borderBottomStyle",
    "borderCollapse",
    "borderInlineEndStyle",
    "borderInlineStartStyle",
    "borderInlineStyle",
    "borderLeftStyle",
    "borderRightStyle",
    "borderTopStyle",
    "boxDecorationBreak",
    "boxSizing",
    "breakAfter",
    "breakBefore",
    "breakInside",
    "captionSide",
    "clear",
    "columnFill",
    "columnRuleStyle",
    "contentVisibility",
    "direction",
    "display",
    "emptyCells",
    "flexDirection",
    "flexWrap",
    "float",
    "fontKerning",
    "forcedColorAdjust",
    "isolation",
    "lineBreak",
    "mixBlendMode",
    "objectFit",
    "outlineStyle",
    "overflow",
    "overflowBlock",
    "overflowInline",
    "overflowWrap",
    "overflowX",
    "overflowY",
    "pointerEvents",
    "position",
    "resize",
    "scrollBehavior",
    "scrollbarWidth",
    "touchAction",
    "transformBox",
    "transformStyle",
    "userSelect",
    "visibility",
    "wordBreak",
};

}  // namespace

// Gives a view of the whole table in name order, without copying. The rows have static storage, so
// the span and the keyword lists its rows refer to stay valid for the whole run of the program.
// Code that writes one type per row gets a stable order from this without sorting.
std::span<const PropertyValueRow> property_value_rows() { return kRows; }

// Finds the row of a property by its exact camelCase name, or gives null when there is none. Null
// is an ordinary answer: boxSizing, for example, is known to is_keyword_only_property but has no
// row. The caller must test the pointer before it reads the kind; a pointer that is not null
// refers to static data and needs no release.
const PropertyValueRow* strict_property_value_type(std::string_view property) {
  // One past the last row. It serves both as the upper bound of the search and as the sign that
  // each name in the table sorts before the one asked for.
  const auto* end = std::end(kRows);
  // Finds the first row whose name is not less than `property`, in about nine comparisons for 286
  // rows. The lambda compares a row with a name, in that order, as lower_bound requires. It has to
  // agree with the order in which kRows is written, because the search skips half of the remaining
  // rows on each answer.
  const auto* it =
      std::lower_bound(std::begin(kRows), end, property,
                       [](const PropertyValueRow& row, std::string_view name) { return row.property < name; });
  // lower_bound gives a place, not a match, so the name is compared again. "overflowZ" lands on
  // overscrollBehavior, the row after overflowY, and yields null; "background" lands on
  // backgroundColor and also yields null. For "zzz" the place is the end, which must be tested
  // first because there is no row to read there.
  return it != end && it->property == property ? it : nullptr;
}

// Tells whether the property is in the keyword-only list. The answer is independent of
// is_closed_row: display is listed here although its row is open, and hyphens has a closed row but
// is not listed. The two tests must not be exchanged for one another.
bool is_keyword_only_property(std::string_view property) {
  // Needs the names in ascending byte order, and matches the whole name with its case: "overflowX"
  // is found, "overflow-x" is not. An unknown name gives false, the same answer as a known
  // property that takes other values.
  return std::binary_search(std::begin(kKeywordOnly), std::end(kKeywordOnly), property);
}

// Gives the keyword list that belongs to a kind rather than to a row. A caller that wants the
// keywords of a row has two places to look: a kKeywords row carries its own list, while for the
// six kinds below the row's list is empty and this function supplies it. The spans refer to static
// arrays and may be kept.
std::span<const std::string_view> shared_keywords(PropertyValueKind kind) {
  // The names kShared11 to kShared16 don't show which kind they serve; this switch is the only
  // link between the two, so a list moved to another case changes the values of all rows of that
  // kind.
  switch (kind) {
    // Open and closed rows get the same ten keywords. borderTopStyle is closed and borderStyle
    // open, as the latter can take up to four values, but that difference shows only in the row's
    // flag.
    case PropertyValueKind::kLineStyle: return kShared11;
    // For maskRepeat the path is: its row has the kind kRepeatStyle and an empty list, and the
    // kind leads here to six keywords.
    case PropertyValueKind::kRepeatStyle: return kShared12;
    // Gives nine keywords for a kind that also has other values, so a caller should ask
    // is_closed_row before it treats the list as complete.
    case PropertyValueKind::kFontStretch: return kShared13;
    // Seven keywords, for the shorthand as well as for the two physical axes.
    case PropertyValueKind::kOverflow: return kShared14;
    // Five keywords. With the case above this is the one place where the two overflow kinds part;
    // is_closed_row treats them differently as well.
    case PropertyValueKind::kOverflowShort: return kShared15;
    // Three keywords, the same for the shorthand and the single axes.
    case PropertyValueKind::kOverscrollBehavior: return kShared16;
    // An empty span covers two situations: a kKeywords row, whose keywords are in the row, and a
    // kind without keywords, such as kLength or kColor. Empty therefore does not mean that the
    // property has no keywords; the kind tells which case it is.
    default: return {};
  }
}

// Tells whether the known keywords are the full set of values for a row. It takes the row and not
// just the kind, because rows of one kind can differ: overflowX is closed and overflow is not,
// though both are kOverflow and share their keywords. The open flag alone is not enough either,
// since it is false on rows such as width that have no keyword list at all.
bool is_closed_row(const PropertyValueRow& row) {
  // The kinds fall into three groups: those where the flag decides, one that is closed whatever
  // the flag says, and the rest, which are not closed. Reading `open` outside the first group
  // would give wrong answers.
  switch (row.kind) {
    // cursor has the open flag, as CSS also allows url() images there, so it is not closed; float
    // has not, so its five keywords are the whole choice.
    case PropertyValueKind::kKeywords:
    // Four rows of this kind are open: borderStyle, borderBlockStyle, borderInlineStyle and
    // columnRuleStyle. The styles of single sides are closed.
    case PropertyValueKind::kLineStyle:
    // Only the shorthand overflow is open here. CSS lets it take two keywords, one for each axis,
    // and such a pair is not in the list.
    case PropertyValueKind::kOverflow:
    // The flag is turned round: open means not closed. overscrollBehavior gives false,
    // overscrollBehaviorX gives true.
    case PropertyValueKind::kOverscrollBehavior: return !row.open;
    // The flag is not read for this kind. Both of its rows, overflowBlock and overflowInline, have
    // it false, so the answer agrees with them; setting it to true on one of these rows would have
    // no effect.
    case PropertyValueKind::kOverflowShort: return true;
    // Covers lengths, colors and the like, and also kRepeatStyle and kFontStretch, which do have
    // shared keywords. Their rows hold false in the open flag, but that must not be read as
    // closed: backgroundRepeat still accepts pairs, and fontStretch percentages. A new kind lands
    // here and counts as not closed until it gets a case.
    default: return false;
  }
}

// Gives the name of the TypeScript type for kinds whose values one named type describes. For the
// kinds used in the table it complements the keyword lists: a kind has either a type here, a list
// in shared_keywords, or, for kKeywords, a list in the row. The returned names must match the
// types that the generated code declares or imports, so renaming one here is not enough.
std::string_view fixed_kind_type(PropertyValueKind kind) {
  // The result depends on the kind alone, so two rows of one kind cannot get different types. A
  // property that needs its own type needs its own kind, as zIndex and fontSize have.
  switch (kind) {
    // By far the most common kind in the table, from width and margin to scrollPaddingTop. It also
    // covers properties whose names suggest something else, such as flexBasis, tabSize and
    // fontSizeAdjust.
    case PropertyValueKind::kLength: return "CssLength";
    // For the rows that hold one color, and also for shorthands such as borderColor. caret is not
    // of this kind although it can hold a color: it is an open kKeywords row with currentColor in
    // its list, and caretColor is the row that comes here.
    case PropertyValueKind::kColor: return "CssColor";
    // For properties that take plain numbers, such as opacity, order and flexGrow. lineHeight
    // belongs here too, while lineHeightStep is a kLength row.
    case PropertyValueKind::kNumeric: return "CssNumeric";
    // Used by zIndex alone. order, which also takes integers in CSS, is a kNumeric row, so a
    // change to CssZIndex leaves it untouched.
    case PropertyValueKind::kZIndex: return "CssZIndex";
    // Used by backgroundSize and maskSize, which share one value syntax in CSS. The type's name
    // mentions only the background, but a change to it reaches the mask as well.
    case PropertyValueKind::kBackgroundSize: return "CssBgSize";
    // Used by fontSize alone. The neighbouring fontSizeAdjust is a kLength row and gets CssLength
    // instead.
    case PropertyValueKind::kFontSize: return "CssFontSize";
    // Used by fontWeight alone, whose CSS values are both numbers and words such as bold. Neither
    // the numeric type nor a keyword list would cover the two together.
    case PropertyValueKind::kFontWeight: return "CssFontWeight";
    // For the border widths, columnRuleWidth and outlineWidth. Not every property ending in Width
    // belongs here: borderImageWidth, maskBorderWidth and strokeWidth are kLength rows, so the
    // row's kind decides and not its name.
    case PropertyValueKind::kLineWidth: return "CssLineWidth";
    // For places inside a box, such as backgroundPosition, objectPosition and perspectiveOrigin.
    // The property position is unrelated: it is a closed kKeywords row and does not reach this
    // case.
    case PropertyValueKind::kPosition: return "CssPosition";
    // Used by fontFamily alone. Family names are an open set, so there is no keyword list for this
    // kind and is_closed_row gives false for it.
    case PropertyValueKind::kFontFamily: return "CssFontFamily";
    // The empty view means that this kind has no fixed type: kKeywords and the six kinds of
    // shared_keywords end up here. A caller has to test for it and build the type from the
    // keywords instead, as an empty type name would break the generated text. A kind added without
    // a case here gives the same answer, with no other sign.
    default: return {};
  }
}

}  // namespace korvo::codegen
