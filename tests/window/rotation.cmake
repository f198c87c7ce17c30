# Turned UI in the window: the spin wheel is drawn turned after a spin. The wheel is a square
# (760 x 760 reference pixels around canvas (710, 500): on a 1280 x 720 screen x 220..727,
# y 133..640, centre (473, 387)). Seed 3 lands on the fourth prize (200), whose segment puts the
# square 29 to 61 degrees off square however far inside it the wheel settles: the square's
# corners are empty then, and the wheel reaches past the middle of its left and right edges.
if(XVFB_RUN)
  set(wheel_script ${shots}/spin_wheel.script)
  file(WRITE ${wheel_script} "until-scene SpinWheel\nwait 1\ntap SpinWheel.Spin\nwait 5\n")
  set(wheel_run ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:skyshift> --scene SpinWheel --seed 3 --size 1280x720)
  add_test(NAME window.shot.SpinWheelStill COMMAND ${wheel_run} --screenshot ${shots}/SpinWheelStill.png --frames 45)
  add_test(NAME window.shot.SpinWheelTurned
           COMMAND ${wheel_run} --script ${wheel_script} --screenshot ${shots}/SpinWheelTurned.png --frames 5)
  set(wheel_colour F2C94C)
  set(background 101828)
  # Regions: inside the unturned square's lower left and upper right corners, and just past the
  # middle of its left and right edges. Unturned, the square fills the first two and stops short
  # of the others (so the regions mean what the turned check takes them for).
  add_test(NAME window.check.SpinWheelStill
           COMMAND png_check ${shots}/SpinWheelStill.png --min-colours 6
                   --region 235 605 255 625 ${wheel_colour} --region 695 150 715 170 ${wheel_colour}
                   --region 195 380 215 394 ${background} --region 731 380 751 394 ${background})
  add_test(NAME window.check.SpinWheelTurned
           COMMAND png_check ${shots}/SpinWheelTurned.png --min-colours 6
                   --region 235 605 255 625 ${background} --region 695 150 715 170 ${background}
                   --region 195 380 215 394 ${wheel_colour} --region 731 380 751 394 ${wheel_colour}
                   --differs-from ${shots}/SpinWheelStill.png 220 133 727 640)
  set_tests_properties(window.check.SpinWheelStill PROPERTIES DEPENDS window.shot.SpinWheelStill)
  set_tests_properties(window.check.SpinWheelTurned PROPERTIES DEPENDS "window.shot.SpinWheelTurned;window.shot.SpinWheelStill")
  set_tests_properties(window.shot.SpinWheelStill window.shot.SpinWheelTurned window.check.SpinWheelStill
                       window.check.SpinWheelTurned PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120)
  set_tests_properties(window.shot.SpinWheelStill window.shot.SpinWheelTurned PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
