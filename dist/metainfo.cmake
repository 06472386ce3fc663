# Writes the metainfo: METAINFO_IN configured into METAINFO_OUT with
# METAINFO_VERSION and METAINFO_DATE for the release and, when
# METAINFO_SCREENSHOT_URL is set, the README's picture as the screenshot at
# that URL. Included by dist/CMakeLists.txt; runs on its own with cmake -P.
set(METAINFO_SCREENSHOTS "")
if(METAINFO_SCREENSHOT_URL)
  string(REPLACE "&" "&amp;" url "${METAINFO_SCREENSHOT_URL}")
  string(CONCAT METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>Four frames of the show: the lit BUMPSHOW logo, the sine plasma, "
    "the rotating object, the orbiting discs</caption>\n"
    "      <image>${url}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${METAINFO_IN} ${METAINFO_OUT} @ONLY)
