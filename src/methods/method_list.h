// The methods, in the order of the main window's Methods menu: the one place a
// method is listed. The desktop program builds its menu and window table from
// these rows, tabrino-cli its subcommands, and the tests walk them. No include
// guard: each reader defines the macros below, includes this file, and
// undefines them.
//
// TABRINO_METHOD(window, caption, entry, placement, traits, WindowClass, command)
//   window       the window's object name, which is also its help topic
//                (resources/help/<window>.html)
//   caption      the Methods menu caption, access key and blanks as shown
//   entry        the object name of its Methods menu entry
//   placement    where its window opens: a Placement (OwnWindow for a window of
//                its own beside the main window)
//   traits       what its window does that most do not: Ordinary, Resizable
//                (grows with the text it holds), FailsSilently (any failure while
//                it is loaded or shown is ignored)
//   WindowClass  the window's class
//   command      TABRINO_COMMAND(name, setup): the tabrino-cli subcommand and the
//                function (in src/cli/) that adds its options and run; or
//                TABRINO_NO_COMMAND
TABRINO_METHOD("Asciiform", "&Reformat Comma-Delimited ", "mnuReformat", OwnWindow, Ordinary,
               ReformatWindow, TABRINO_COMMAND("reformat", reformat_command))
TABRINO_METHOD("Fixedwform", "&Fixed Width Files to Comma-Delimited", "mnuFixedLength",
               QuarterInchCentredOnScreen, Ordinary, FixedToCommaWindow,
               TABRINO_COMMAND("fixed2csv", fixed2csv_command))
TABRINO_METHOD("Conv2fix", "&Comma-Delimited to Fixed Width", "mnuComma", QuarterInchCentredOnScreen,
               Ordinary, CommaToFixedWindow, TABRINO_COMMAND("csv2fixed", csv2fixed_command))
TABRINO_METHOD("FW_restr", "Fixed-Width Restr&ucturing", "mnuFixedrestruct", QuarterInchCentredOnScreen,
               Ordinary, RestructureWindow, TABRINO_COMMAND("restructure", restructure_command))
TABRINO_METHOD("Verticalform", "Comma-Delimited to &Vertical Listing", "mnuVertical", InchCentredOnMain,
               Ordinary, VerticalWindow, TABRINO_COMMAND("vertical", vertical_command))
TABRINO_METHOD("Tabform", "&Tab-Separated to Comma-Delimited", "mnuTabconversion",
               QuarterInchCentredOnScreen, Ordinary, TabWindow, TABRINO_COMMAND("tab2csv", tab2csv_command))
TABRINO_METHOD("Fixedtxt", "Fixed Width File &Builder", "mnuFixedBuilder", Designed, Resizable,
               BuilderWindow, TABRINO_NO_COMMAND)
TABRINO_METHOD("Misccon", "&Miscellaneous to Comma-Delimited", "mnuMisc", QuarterInchCentredOnScreen,
               Ordinary, MiscWindow, TABRINO_COMMAND("misc2csv", misc2csv_command))
TABRINO_METHOD("Combrecords", "Combine R&ecords", "mnuCombRecords", QuarterInchCentredOnScreen, Ordinary,
               CombineRecordsWindow, TABRINO_COMMAND("combine-records", combine_records_command))
TABRINO_METHOD("HTMLform", "&HTML Table Tags", "mnuHTML", QuarterInchCentredOnScreen, Ordinary, HtmlWindow,
               TABRINO_COMMAND("html", html_command))
TABRINO_METHOD("Combine", "C&ombine Files", "mnuCombine", InchCentredOnScreen, Ordinary, CombineWindow,
               TABRINO_COMMAND("combine-files", combine_files_command))
TABRINO_METHOD("Splitform", "Split File", "mnuSplit", QuarterInchCentredOnScreen, Ordinary, SplitWindow,
               TABRINO_COMMAND("split", split_command))
TABRINO_METHOD("Substitution", "&String Substitution", "mnuSubstitute", QuarterInchCentredOnScreen,
               Ordinary, SubstitutionWindow, TABRINO_COMMAND("substitute", substitute_command))
TABRINO_METHOD("Wrapform", "Text Wrap", "mnuWrap", QuarterInchCentredOnScreen, FailsSilently, WrapWindow,
               TABRINO_COMMAND("wrap", wrap_command))
