# Images are drawn by our own generator at build time, the NanumGothic fonts
# are taken from Debian's fonts-nanum, and the translation tables are built by
# lrelease from every translations/*_<lang>.ts. All three are compiled into one
# object library so that their resources register themselves in every program
# that links it.
set(KANORO_RES_DIR ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${KANORO_RES_DIR})

get_target_property(_rcc Qt5::rcc IMPORTED_LOCATION)
get_target_property(_lrelease Qt5::lrelease IMPORTED_LOCATION)

# Images: the generator writes the PNG files and the resource list.
add_custom_command(
  OUTPUT ${KANORO_RES_DIR}/images.qrc
  # In sanitizer builds the generator is instrumented too; Qt's deliberate
  # leaks must not fail the build.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:kanoro_imagegen> ${KANORO_RES_DIR}
  DEPENDS kanoro_imagegen
  COMMENT "Drawing images")
add_custom_command(
  OUTPUT ${KANORO_RES_DIR}/qrc_images.cpp
  COMMAND ${_rcc} --name kanoro_images -o ${KANORO_RES_DIR}/qrc_images.cpp ${KANORO_RES_DIR}/images.qrc
  DEPENDS ${KANORO_RES_DIR}/images.qrc)

# Fonts: NanumGothic in both weights the pages draw with. Compressed, as each
# program carries them.
set(KANORO_NANUM_REGULAR_FONT /usr/share/fonts/truetype/nanum/NanumGothic.ttf CACHE FILEPATH
    "NanumGothic regular font embedded in the application")
set(KANORO_NANUM_FONT /usr/share/fonts/truetype/nanum/NanumGothicBold.ttf CACHE FILEPATH
    "NanumGothic bold font embedded in the application")
foreach(_font ${KANORO_NANUM_REGULAR_FONT} ${KANORO_NANUM_FONT})
  if(NOT EXISTS ${_font})
    message(FATAL_ERROR "${_font} not found (install fonts-nanum)")
  endif()
endforeach()
file(WRITE ${KANORO_RES_DIR}/fonts.qrc.in
  "<RCC><qresource prefix=\"/fonts\">"
  "<file alias=\"NANUMGOTHIC.TTF\">${KANORO_NANUM_REGULAR_FONT}</file>"
  "<file alias=\"NANUMGOTHICBOLD.TTF\">${KANORO_NANUM_FONT}</file>"
  "</qresource></RCC>\n")
configure_file(${KANORO_RES_DIR}/fonts.qrc.in ${KANORO_RES_DIR}/fonts.qrc COPYONLY)
add_custom_command(
  OUTPUT ${KANORO_RES_DIR}/qrc_fonts.cpp
  COMMAND ${_rcc} --name kanoro_fonts --threshold 30 -o ${KANORO_RES_DIR}/qrc_fonts.cpp ${KANORO_RES_DIR}/fonts.qrc
  DEPENDS ${KANORO_RES_DIR}/fonts.qrc ${KANORO_NANUM_REGULAR_FONT} ${KANORO_NANUM_FONT})
# The font's licence travels with the program.
configure_file(${CMAKE_SOURCE_DIR}/fonts/NanumGothic-LICENSE.txt ${KANORO_BIN_DIR}/fonts/NanumGothic-LICENSE.txt COPYONLY)

# Translation tables.
set(_qm_files)
foreach(lang en_US ko_KR)
  file(GLOB _ts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/*_${lang}.ts)
  list(SORT _ts)
  set(_qm ${KANORO_RES_DIR}/linguist_${lang}.qm)
  add_custom_command(
    OUTPUT ${_qm}
    COMMAND ${_lrelease} -silent ${_ts} -qm ${_qm}
    DEPENDS ${_ts}
    COMMENT "Building linguist_${lang}.qm")
  list(APPEND _qm_files ${_qm})
endforeach()
file(WRITE ${KANORO_RES_DIR}/translations.qrc.in
  "<RCC><qresource prefix=\"/\"><file>linguist_en_US.qm</file><file>linguist_ko_KR.qm</file></qresource></RCC>\n")
configure_file(${KANORO_RES_DIR}/translations.qrc.in ${KANORO_RES_DIR}/translations.qrc COPYONLY)
add_custom_command(
  OUTPUT ${KANORO_RES_DIR}/qrc_translations.cpp
  COMMAND ${_rcc} --name kanoro_translations -o ${KANORO_RES_DIR}/qrc_translations.cpp ${KANORO_RES_DIR}/translations.qrc
  DEPENDS ${KANORO_RES_DIR}/translations.qrc ${_qm_files})

add_library(kanoro_resources OBJECT
  ${KANORO_RES_DIR}/qrc_images.cpp
  ${KANORO_RES_DIR}/qrc_fonts.cpp
  ${KANORO_RES_DIR}/qrc_translations.cpp)
set_target_properties(kanoro_resources PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(kanoro_resources PUBLIC Qt5::Core)
