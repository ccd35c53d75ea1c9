// placeholder: body not written yet
