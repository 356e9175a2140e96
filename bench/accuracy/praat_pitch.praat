# Praat's pitch of every file named in a list, for accuracy.py:
#   praat --run praat_pitch.praat LIST FLOOR CEILING STEP
# prints one line per analysis frame: file, time of the frame's centre in s,
# and the pitch in Hz (--undefined-- where Praat finds none). "To Pitch (ac)"
# runs with Praat's standard values except floor, ceiling and time step.
form Pitch of files
  sentence list /dev/null
  real floor 40
  real ceiling 2000
  real step 0.01
endform
files$ = readFile$(list$)
while length(files$) > 0
  nl = index(files$, newline$)
  if nl = 0
    file$ = files$
    files$ = ""
  else
    file$ = left$(files$, nl - 1)
    files$ = mid$(files$, nl + 1, length(files$) - nl)
  endif
  if length(file$) > 0
    sound = Read from file: file$
    pitch = To Pitch (ac): step, floor, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, ceiling
    frames = Get number of frames
    for i to frames
      t = Get time from frame number: i
      hz = Get value in frame: i, "Hertz"
      appendInfoLine: file$, tab$, fixed$(t, 5), tab$, fixed$(hz, 4)
    endfor
    removeObject: sound, pitch
  endif
endwhile
