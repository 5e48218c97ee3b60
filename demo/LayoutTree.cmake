# Lays out the demo payload tree: the committed files of payload/, the built programs and
# libraries in bin/, and the program icon under the two names the setup's steps look for
# (the shortcuts' Ico and the product icon of the uninstall entry).
# cmake -DTREE=... -DPAYLOAD=... -DICON=... -DBIN_FILES=a|b|c -P LayoutTree.cmake
file(REMOVE_RECURSE "${TREE}")
file(COPY "${PAYLOAD}/" DESTINATION "${TREE}")
string(REPLACE "|" ";" bin_files "${BIN_FILES}")
file(COPY ${bin_files} DESTINATION "${TREE}/bin")
file(COPY_FILE "${ICON}" "${TREE}/bin/DemoProg.ico")
file(COPY_FILE "${ICON}" "${TREE}/bin/tarnel.ico")
