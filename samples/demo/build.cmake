# Builds the sample game into build/demo with the authoring tools.
set(RUVO_DEMO_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(RUVO_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
# Scratch folder for the drawn pictures and sounds before they are converted into the game's formats.
set(RUVO_DEMO_ASSETS ${CMAKE_BINARY_DIR}/demo-assets)
# The key code and game id of the demo's configuration; every scenario file carries the key.
set(RUVO_DEMO_KEY_CODE "RUVODEMO")
set(RUVO_DEMO_GAME_ID "ruvo-demo")

find_program(RUVO_CONVERT convert REQUIRED)
find_program(RUVO_SOX sox REQUIRED)

set(RUVO_DEMO_OUTPUTS "")

file(GLOB RUVO_DEMO_SCENES CONFIGURE_DEPENDS ${RUVO_DEMO_SOURCE}/scenario/seen*.txt)
foreach(scene ${RUVO_DEMO_SCENES})
  get_filename_component(name ${scene} NAME_WE)
  set(out ${RUVO_DEMO_DIR}/seen/${name}.sdt)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/seen
    COMMAND ruvo-asm --key ${RUVO_DEMO_KEY_CODE} --game-id ${RUVO_DEMO_GAME_ID} --codepage 932 -o ${out} ${scene}
    DEPENDS ruvo-asm ${scene}
    COMMENT "Assembling ${name}"
    VERBATIM)
  list(APPEND RUVO_DEMO_OUTPUTS ${out})
endforeach()

set(RUVO_DEMO_PICTURES ${RUVO_DEMO_ASSETS}/bg_sky.png ${RUVO_DEMO_ASSETS}/chara_aoi.png)
add_custom_command(OUTPUT ${RUVO_DEMO_PICTURES}
  COMMAND ${RUVO_DEMO_SOURCE}/draw_pictures.sh ${RUVO_DEMO_ASSETS}
  DEPENDS ${RUVO_DEMO_SOURCE}/draw_pictures.sh
  COMMENT "Drawing the demo pictures"
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${RUVO_DEMO_PICTURES})

# Music: a short major-chord loop.
set(RUVO_DEMO_BGM ${RUVO_DEMO_DIR}/bgm/bgm01.ogg)
add_custom_command(OUTPUT ${RUVO_DEMO_BGM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/bgm
  COMMAND ${RUVO_SOX} -q -n -r 44100 ${RUVO_DEMO_BGM} synth 3 sine 262 sine 330 sine 392 remix 1,2,3 1,2,3 fade 0.1 3 0.5 norm -6
  COMMENT "Making the demo music"
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${RUVO_DEMO_BGM})

add_custom_target(demo ALL DEPENDS ${RUVO_DEMO_OUTPUTS})
