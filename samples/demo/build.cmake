# Builds the sample game into build/demo with the authoring tools: system.dat from system.txt, the
# scenario files from scenario/seen????.txt, the pictures drawn by draw_pictures.sh, a sox-made song
# and a short video made by ruvo-mkvideo.
set(RUVO_DEMO_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(RUVO_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
# Scratch folder for the drawn PNG pictures before they are converted into the game's format.
set(RUVO_DEMO_ASSETS ${CMAKE_BINARY_DIR}/demo-assets)

# draw_pictures.sh needs ImageMagick.
find_program(RUVO_CONVERT convert REQUIRED)
find_program(RUVO_SOX sox REQUIRED)

# The configuration's key code and game id enter every scenario file's key field.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RUVO_DEMO_SOURCE}/system.txt)
foreach(field seenKeyCode gameId)
  file(STRINGS ${RUVO_DEMO_SOURCE}/system.txt line REGEX "^${field} *= *\"[^\"]*\"")
  string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" RUVO_DEMO_${field} "${line}")
endforeach()

set(RUVO_DEMO_OUTPUTS "")

set(out ${RUVO_DEMO_DIR}/system.dat)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}
  COMMAND ruvo-mkconfig ${RUVO_DEMO_SOURCE}/system.txt ${out}
  DEPENDS ruvo-mkconfig ${RUVO_DEMO_SOURCE}/system.txt
  COMMENT "Writing the demo configuration"
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${out})

file(GLOB RUVO_DEMO_SCENES CONFIGURE_DEPENDS ${RUVO_DEMO_SOURCE}/scenario/seen*.txt)
foreach(scene ${RUVO_DEMO_SCENES})
  get_filename_component(name ${scene} NAME_WE)
  set(out ${RUVO_DEMO_DIR}/seen/${name}.sdt)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/seen
    COMMAND ruvo-asm --key ${RUVO_DEMO_seenKeyCode} --game-id ${RUVO_DEMO_gameId} --codepage 932
            -o ${out} ${scene}
    DEPENDS ruvo-asm ${scene} ${RUVO_DEMO_SOURCE}/system.txt
    COMMENT "Assembling ${name}"
    VERBATIM)
  list(APPEND RUVO_DEMO_OUTPUTS ${out})
endforeach()

# Pictures: name and the ruvo-mkcg options of each (the figure as "RUVOCG01", the rest "RUVOCG00").
set(RUVO_DEMO_PICTURES bg_sky bg_evening chara_aoi msg_frame msg_plate sel_frame sel_frame_on
  backlog_bg click_wait click_blank)
set(RUVO_DEMO_PICTURE_OPTIONS_chara_aoi --cg01)
set(drawn ${RUVO_DEMO_ASSETS}/wipe.png)
foreach(picture ${RUVO_DEMO_PICTURES})
  list(APPEND drawn ${RUVO_DEMO_ASSETS}/${picture}.png)
endforeach()
add_custom_command(OUTPUT ${drawn}
  COMMAND ${RUVO_DEMO_SOURCE}/draw_pictures.sh ${RUVO_DEMO_ASSETS}
  DEPENDS ${RUVO_DEMO_SOURCE}/draw_pictures.sh
  COMMENT "Drawing the demo pictures"
  VERBATIM)
foreach(picture ${RUVO_DEMO_PICTURES})
  set(out ${RUVO_DEMO_DIR}/cg/${picture}.cg)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/cg
    COMMAND ruvo-mkcg ${RUVO_DEMO_PICTURE_OPTIONS_${picture}} ${RUVO_DEMO_ASSETS}/${picture}.png ${out}
    DEPENDS ruvo-mkcg ${RUVO_DEMO_ASSETS}/${picture}.png
    VERBATIM)
  list(APPEND RUVO_DEMO_OUTPUTS ${out})
endforeach()

# The transition mask of the wipe.
set(out ${RUVO_DEMO_DIR}/msk/wipe.msk)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/msk
  COMMAND ruvo-mkmask ${RUVO_DEMO_ASSETS}/wipe.png ${out}
  DEPENDS ruvo-mkmask ${RUVO_DEMO_ASSETS}/wipe.png
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${out})

# Music: a short major chord.
set(out ${RUVO_DEMO_DIR}/bgm/bgm01.ogg)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/bgm
  COMMAND ${RUVO_SOX} -q -n -r 44100 ${out} synth 3 sine 262 sine 330 sine 392
          remix 1,2,3 1,2,3 fade 0.1 3 0.5 norm -6
  COMMENT "Making the demo music"
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${out})

# The closing film: two seconds of colours, a moving square and a tone.
set(out ${RUVO_DEMO_DIR}/video/closing.mpg)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/video
  COMMAND ruvo-mkvideo --size 320x240 --seconds 2 ${out}
  DEPENDS ruvo-mkvideo
  COMMENT "Making the demo video"
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${out})

# The voice of the first page: a short rising and falling hum.
set(out ${RUVO_DEMO_DIR}/koe/aoi_0001.ogg)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUVO_DEMO_DIR}/koe
  COMMAND ${RUVO_SOX} -q -n -r 44100 ${out} synth 1.2 sine 220-330 sine 440-660
          remix 1,2 1,2 fade 0.05 1.2 0.3 norm -8
  COMMENT "Making the demo voice"
  VERBATIM)
list(APPEND RUVO_DEMO_OUTPUTS ${out})

add_custom_target(demo ALL DEPENDS ${RUVO_DEMO_OUTPUTS})
